#include "app/Program.h"
#include "toolkit/Application.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication toolkit(argc, argv);
    TApplication application;
    StartProgram();
    Application->Run();
    return 0;
}
