// SPDX-License-Identifier: MIT
#pragma once

// A string grid's window: it runs the grid's posted repaint from the event
// queue, copies the grid's canvas to the screen, and hands keys to the grid.
// The grid's handlers never see it.

#include <QEvent>
#include <QImage>
#include <QWidget>

class QPainter;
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
    void PaintCells(QPainter& painter, const QRect& cells, const QRect& asked);

    TStringGrid& grid_;
    // The rows being painted, a band at a time, as 32-bit pixels.
    QImage band_;
};
