#pragma once

#include <QColor>

class QPainter;

namespace vantle::pictures {

// The colours of the program's pictures.
inline QColor navy() { return {0x1f, 0x3a, 0x6e}; }
inline QColor sky() { return {0x4f, 0x8f, 0xd8}; }
inline QColor folder() { return {0xf2, 0xc1, 0x4e}; }
inline QColor folderEdge() { return {0xb8, 0x86, 0x1b}; }

/// The task emblem, drawn into the square (0, 0) - (32, 32): a folder with two arrows turning
/// around each other, two folders kept in step. Scale the painter for other sizes.
void drawTaskEmblem(QPainter& p);

}  // namespace vantle::pictures
