// SPDX-License-Identifier: MIT
#pragma once

// The toolkit's own modality, for a window system that Qt does not tell which
// window is modal (native::ModalityReachesWindowSystem): while a ModalInput
// lives, the window system's input for the program's other forms is held
// back, as Qt's modality would hold it, and the keys it hands them go to the
// innermost modal form. Qt's modality there drops those keys, and a Wayland
// compositor may hand a blocked window the keyboard on a click and keep it
// (sway's own configuration only marks the dialog urgent when it asks for the
// keyboard back): the keys would go nowhere.

#include <QObject>

class ModalInput final : public QObject {
public:
    ModalInput();
    ~ModalInput() override;
    ModalInput(const ModalInput&) = delete;
    ModalInput& operator=(const ModalInput&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
