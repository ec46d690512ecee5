#pragma once

namespace remote {

enum class DataType
{
    Text,
    Integer,
    Stream
};

// Input: sent. InOut: sent with the caller's value and read back. Result: read back only.
enum class Direction
{
    Input,
    InOut,
    Result
};

// One parameter of a remote method, as the command is prepared with it.
struct ParameterDef
{
    DataType type;
    Direction direction;
};

} // namespace remote
