#pragma once

#include <QIcon>

// The 16 x 16 glyphs of the preview's buttons and context menu, by name: "open", "save",
// "print", "find", "screen", "close", "onepage", "twopages", "width", "first", "prev", "next",
// "last". An unknown name gives an empty icon.
QIcon PreviewGlyph(const char* name);
