/*
 * Builds the program's base error, and reads any exception's text back as a QString.
 */
#include "platform/core/Error.h"

Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

QString Error::describe(const std::exception &error)
{
    if (const auto *ours = dynamic_cast<const Error *>(&error))
        return ours->message();
    return QString::fromUtf8(error.what());
}
