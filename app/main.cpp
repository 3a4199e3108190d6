#include "app/Program.h"
#include "toolkit/Application.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The program takes no command line: Qt gets only the program's name, so
    // none of its own options (-qwindowgeometry and the like) apply.
    int toolkitArgc = argc > 0 ? 1 : 0;
    QApplication toolkit(toolkitArgc, argv);
    TApplication application;
    StartProgram();
    Application->Run();
    return 0;
}
