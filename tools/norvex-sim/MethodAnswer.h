#pragma once

#include "remote/Value.h"

#include <QList>
#include <QString>

#include <optional>

// What one remote method answered: the values (a StreamRef where the stream goes), or an error,
// and the file whose content is the stream.
struct MethodAnswer
{
    QList<remote::Value> values;
    std::optional<QString> error;
    std::optional<QString> streamFile;
};
