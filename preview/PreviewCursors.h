#pragma once

#include <QCursor>

// The preview's cursors, by their screen cursor numbers: a flat hand over the pages, a grabbing
// hand while they are dragged, and the autoscroll anchor with its eight directions.
enum TPreviewCursor : int {
    crHandFlat = 23,
    crHandGrab = 24,
    crMoveAll = 25,
    crMoveN = 26,
    crMoveS = 27,
    crMoveE = 28,
    crMoveW = 29,
    crMoveNE = 30,
    crMoveNW = 31,
    crMoveSE = 32,
    crMoveSW = 33,
};

// Loads the eleven cursors by name (HAND_FLAT, HAND_GRAB, MOVE_ALL, MOVE_N, ...) at the unit's
// start, and destroys them at its end.
void LoadPreviewCursors();
void DestroyPreviewCursors();
// The cursor of a number from 23 to 33; the arrow for any other number or before loading.
QCursor PreviewCursor(int number);
// The resource name a number was loaded from (empty for other numbers).
const char* PreviewCursorName(int number);
