/*
 * Builds a table error that keeps its kind beside the message held by Error.
 */
#include "tables/TableError.h"

TableError::TableError(Kind kind, const QString &message) : Error(message), m_kind(kind) {}
