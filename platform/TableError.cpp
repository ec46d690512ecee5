/*
 * Keeps an error kind beside its text, which message() returns as a QString.
 */
#include "platform/TableError.h"

TableError::TableError(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString()), m_kind(kind)
{
}

QString TableError::message() const
{
    return QString::fromStdString(what());
}
