// SPDX-License-Identifier: MIT
#pragma once

// A form's window: it hands Qt's events to its form and paints the form's
// colour. The form's handlers never see it.

#include <QWidget>

class TForm;

class FormWidget final : public QWidget {
public:
    explicit FormWidget(TForm& form);
    TForm& Form() const { return form_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TForm& form_;
};
