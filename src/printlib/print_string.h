/*
 * Wraps std::string for the layout library and converts to and from QString through Latin-1,
 * turning null C strings into empty text. The build stops unless long is 64 bits wide.
 */
#pragma once

#include <QString>

#include <string>

namespace print
{
static_assert(sizeof(long) == 8, "layout arithmetic needs a 64-bit long");

// Names and texts of the layout library: Latin-1 bytes, ordered byte-wise.
class string : public std::string
{
public:
    string() = default;
    // A null pointer gives an empty string instead of being handed to std::string.
    string(const char *text) : std::string(text ? text : "") {}
    string(const std::string &other) : std::string(other) {}
    string(const QString &text) : std::string(fromQString(text)) {}
    string(const string &other) = default;

    string &operator=(const string &other) = default;
    string &operator=(const char *text)
    {
        std::string::operator=(text ? text : "");
        return *this;
    }
    string &operator=(const QString &text)
    {
        std::string::operator=(fromQString(text));
        return *this;
    }

    // Passes the byte count, so embedded NUL bytes survive the trip to QString.
    QString toQString() const { return QString::fromLatin1(data(), int(size())); }

private:
    static std::string fromQString(const QString &text);
};

string conv2str(unsigned long value);
} // namespace print
