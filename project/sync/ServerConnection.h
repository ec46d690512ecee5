#pragma once

#include "remote/Connection.h"

#include <QString>

namespace projectsync {

// The data module's remote-method connection SQLConnection1 with its settings at load (driver
// "DataSnap", TCP/IP to localhost:10016, context "datasnap/", no filters, a 1000 KB buffer; closed),
// and ConnectToDataSnap, which takes the server's address from nxs.ini.
class ServerConnection
{
public:
    static const QString kSettingsFileName; // "nxs.ini"

    ServerConnection();

    remote::Connection SQLConnection1;

    // Closes the connection, sets the transport (true: TCP/IP, false: HTTP) with its host and port
    // from section "DataSnap" of the settings file (defaults for whatever is missing) and the
    // optional sign-in "DSAuthUser" and "DSAuthPassword" (HTTP basic authentication), and with
    // TryOpen tries to open it; a failed attempt is no error. Returns whether the connection is
    // open at the end.
    bool ConnectToDataSnap(const QString &settingsFile, bool TCPIP, bool TryOpen);
};

} // namespace projectsync
