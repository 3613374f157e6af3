#pragma once

class QLabel;
class QString;

namespace pressiva::ui {

// Shows `text` in a label that changes often, such as a counter of the current run. The label
// keeps a fixed size that only ever grows: a text that fits the width it already has is shown
// without laying out the cards around it again, which a label whose size follows its text
// would make the window do on every change.
void show_counter_text(QLabel& label, const QString& text);

} // namespace pressiva::ui
