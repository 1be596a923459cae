#pragma once

class QString;

namespace Console {

// One line on the console as it stands, without quotes.
void line(const QString &text);

} // namespace Console
