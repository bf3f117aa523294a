#include "tools/script/TypedKey.h"

namespace kox {

namespace {

QString one(int code) {
    return QString(QChar(static_cast<char16_t>(code)));
}

}  // namespace

QString typedCharacters(int key, Qt::KeyboardModifiers modifiers, const QString &text) {
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) {
        return QString();
    }
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return one(13);
        case Qt::Key_Backspace: return one(8);
        case Qt::Key_Escape: return one(27);
        case Qt::Key_Tab: return one(9);
        case Qt::Key_Delete:
        case Qt::Key_Backtab: return QString();
        default: break;
    }
    if (modifiers & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            return one(key - Qt::Key_A + 1);
        }
        switch (key) {
            case Qt::Key_At:
            case Qt::Key_2: return one(0);
            case Qt::Key_BracketLeft: return one(27);
            case Qt::Key_Backslash: return one(28);
            case Qt::Key_BracketRight: return one(29);
            case Qt::Key_AsciiCircum:
            case Qt::Key_6: return one(30);
            case Qt::Key_Underscore:
            case Qt::Key_Minus: return one(31);
            default: return QString();
        }
    }
    QString typed;
    for (const QChar c : text) {
        // What a key without a character reports (an arrow's empty text, a
        // function key's private-use code) is not typed.
        if (c.unicode() != 0x7F && c.category() != QChar::Other_PrivateUse) {
            typed += c;
        }
    }
    return typed;
}

}  // namespace kox
