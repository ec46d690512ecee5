/*
 * Keeps one DataSnap connection set up with defaults (TCP/IP to localhost, port 10016). On
 * request, it reloads protocol, host, port and sign-in from the DataSnap section of a settings
 * file and then, if asked, tries to open the connection. Each reload closes the connection first,
 * so new parameters never apply to a connection already open.
 */
#include "project/sync/ServerConnection.h"

#include "platform/core/Error.h"
#include "platform/core/IniFile.h"

using namespace Qt::StringLiterals;

namespace projectsync {

const QString ServerConnection::kSettingsFileName = u"nxs.ini"_s;

ServerConnection::ServerConnection()
{
    SQLConnection1.setDriverName(u"DataSnap"_s);
    SQLConnection1.setLoginPrompt(false);
    SQLConnection1.setParam(u"DriverUnit"_s, u"Data.DBXDataSnap"_s);
    SQLConnection1.setParam(u"HostName"_s, u"localhost"_s);
    SQLConnection1.setParam(u"Port"_s, u"10016"_s);
    SQLConnection1.setParam(u"CommunicationProtocol"_s, u"tcp/ip"_s);
    SQLConnection1.setParam(u"DatasnapContext"_s, u"datasnap/"_s);
    SQLConnection1.setParam(u"Filters"_s, u"{}"_s);
    SQLConnection1.setParam(u"BufferKBSize"_s, u"1000"_s);
}

bool ServerConnection::ConnectToDataSnap(const QString &settingsFile, bool TCPIP, bool TryOpen)
{
    SQLConnection1.close();
    {
        // The block ends the settings reader before the connection is opened; inside it, the local
        // name hides the class name.
        const IniFile IniFile(settingsFile);
        const QString section = u"DataSnap"_s;
        if (TCPIP) {
            SQLConnection1.setParam(u"CommunicationProtocol"_s, u"tcp/ip"_s);
            SQLConnection1.setParam(u"HostName"_s, IniFile.readString(section, u"TCPHost"_s, u"localhost"_s));
            SQLConnection1.setParam(u"Port"_s, IniFile.readString(section, u"TCPPort"_s, u"10016"_s));
        } else {
            // Example: with TCPIP false and no HTTP keys in the file, the connection goes to
            // localhost on port 10017 over http.
            SQLConnection1.setParam(u"CommunicationProtocol"_s, u"http"_s);
            SQLConnection1.setParam(u"HostName"_s,
                                    IniFile.readString(section, u"HTTPHost"_s, u"localhost"_s));
            SQLConnection1.setParam(u"Port"_s, IniFile.readString(section, u"HTTPPort"_s, u"10017"_s));
        }
        // The sign-in, under the names of the platform's connection parameters; HTTP sends it.
        SQLConnection1.setParam(u"DSAuthUser"_s, IniFile.readString(section, u"DSAuthUser"_s, QString()));
        SQLConnection1.setParam(u"DSAuthPassword"_s,
                                IniFile.readString(section, u"DSAuthPassword"_s, QString()));
    }
    if (TryOpen) {
        // A failed attempt only shows in the result, as the callers expect.
        try {
            SQLConnection1.open();
        } catch (const Error &) {
            return false;
        }
    }
    // Without TryOpen no open is attempted, so the result is the state left by the close above.
    return SQLConnection1.connected();
}

} // namespace projectsync
