#pragma once

#include <QString>
#include <Qt>

namespace kox {

// The characters a key press types into the terminal, each to be sent on its
// own: Enter sends CR alone, Backspace 8, Escape 27, Tab 9, a control key its
// control code (Ctrl+A 1 to Ctrl+Z 26, Ctrl+@ 0, Ctrl+[ 27, Ctrl+\ 28,
// Ctrl+] 29, Ctrl+^ 30, Ctrl+_ 31), any other key the text it produces. Keys
// that produce no character (arrows, function keys, Delete, a modifier alone)
// and Alt combinations (the window's mnemonics) give nothing.
QString typedCharacters(int key, Qt::KeyboardModifiers modifiers, const QString &text);

}  // namespace kox
