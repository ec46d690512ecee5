// Small members files written in a test, with the columns the monitor reads.
#pragma once

#include <QByteArray>
#include <QString>

#include <tuple>
#include <vector>

namespace membersfile {

// One member: name, group, address.
using Member = std::tuple<QString, int, int>;

// Members are numbered in the order given, so the first row gets MemberID "M1", the second "M2",
// and so on.
inline QByteArray packet(const std::vector<Member> &members)
{
    QByteArray xml =
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"MemberID\" fieldtype=\"string\" WIDTH=\"20\"/>"
        "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"100\"/>"
        "<FIELD attrname=\"Group\" fieldtype=\"i4\"/><FIELD attrname=\"Address\" fieldtype=\"i4\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    int id = 1;
    for (const auto &[name, group, address] : members) {
        // The name is HTML-escaped so quotes and ampersands keep the attribute valid. The member
        // {"A&B", 3, 219} written first becomes <ROW MemberID="M1" Name="A&amp;B" Group="3"
        // Address="219"/>.
        xml += QStringLiteral("<ROW MemberID=\"M%1\" Name=\"%2\" Group=\"%3\" Address=\"%4\"/>")
                   .arg(id++)
                   .arg(name.toHtmlEscaped())
                   .arg(group)
                   .arg(address)
                   .toUtf8();
    }
    // An empty vector still yields a complete packet with the field list and no rows.
    return xml + "</ROWDATA></DATAPACKET>";
}

} // namespace membersfile
