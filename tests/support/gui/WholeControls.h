#pragma once

#include <QStringList>

class QWidget;

namespace kox::test {

// What of `control`'s caption its own room cuts off, in pixels: the caption's
// width (spaces at its end aside) against the part of the control the style
// draws it in (beside the tick of a check box or an option, inside a button's
// margins, a frame's title within the frame). Nothing for a control without a caption.
int captionCut(const QWidget *control);

// Every control shown inside `root` whose caption is cut, or that reaches
// past `root` or a control holding it, as "class name: what". The insides of
// lists, combo boxes and spin boxes are theirs to lay out and left aside.
QStringList cutControls(const QWidget *root);

}  // namespace kox::test
