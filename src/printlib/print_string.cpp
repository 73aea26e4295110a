#include "printlib/print_string.h"

namespace print
{
std::string string::fromQString(const QString &text)
{
    // A character outside Latin-1 becomes "?"; an embedded NUL ends the text.
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData());
}

string conv2str(unsigned long value)
{
    return string(std::to_string(value));
}
} // namespace print
