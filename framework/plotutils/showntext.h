#pragma once
// The part of a text that a picture can show on one line. Texts drawn into
// plots and 3D views come from files (titles, labels, keys, names), and a
// file may hold a text of megabytes: laid out whole, its glyphs (and, where
// a line is painted into an image of its own, its pixels) cost memory in
// proportion, gigabytes for a few megabytes. Every layout of such a text
// first takes what the picture can show.

#include <QSize>
#include <QString>

namespace Zp5d {

// What one line may hold for each pixel of the picture's longer side: a
// glyph the eye can see is a pixel wide at least, and markup (an entity
// such as "<alpha>", a tilde code, a rich-text tag) takes up to this many
// characters for one glyph. More than that never reaches the picture's
// edge and is left out before anything is laid out.
constexpr int kShownCharactersPerPixel = 10;

// The text, or its first part that a picture of the size can show (never
// ending inside a surrogate pair).
QString textAPictureCanShow(const QString& text, QSize picture);

} // namespace Zp5d
