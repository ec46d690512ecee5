#pragma once

// The pages of a read-only file mapping that a reader is done with.
class MemoryPages
{
public:
    // Gives the whole pages between begin and end back to the system; touched again, they are read
    // anew from the file. Only advice: where the system has no such call, the pages simply stay.
    static void giveBack(const char *begin, const char *end);
};
