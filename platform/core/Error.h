#pragma once

#include <QString>

#include <stdexcept>

// The base of every failure the program raises. It keeps its message as a QString, so that
// names of files, hosts and servers' texts reach the user unchanged whatever the locale;
// what() gives the same text in UTF-8 for code that only knows std::exception.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);

    const QString &message() const { return m_message; }

    // The text of any exception: message() for ours, what() read as UTF-8 for the others.
    static QString describe(const std::exception &error);

private:
    QString m_message;
};
