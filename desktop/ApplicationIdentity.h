#pragma once

// The program's names as the desktop sees them: the application name (which the message boxes
// carry as their caption), the version, the launcher it belongs to and its icon.
//
// No display name is set: Qt appends one to every window's title (" — <name>"), which would give
// the About box and the message boxes captions other than their own.
class ApplicationIdentity
{
public:
    // Call once the application object exists.
    static void apply();
};
