// SPDX-License-Identifier: MIT
#pragma once

// A string grid's window: it runs the grid's posted repaint from the event
// queue, copies the grid's canvas to the screen, and hands keys to the grid.
// The grid's handlers never see it.

#include <QEvent>
#include <QWidget>

class TStringGrid;

class GridWidget final : public QWidget {
public:
    // The repaint the grid posts behind everything else.
    static const QEvent::Type RepaintEventType;

    GridWidget(TStringGrid& grid, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    TStringGrid& grid_;
};
