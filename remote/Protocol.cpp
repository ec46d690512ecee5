/*
 * Encodes and decodes the remote-method protocol: REST request paths, the JSON execute, result and
 * error messages, TCP frame headers and the greeting frame. toJson and fromJson map values both
 * ways. Text is a string and an integer a number. Bytes are an array of 0..255, a stream reference
 * is an object whose one key is "stream", and an empty value is null. The decoders never throw;
 * each returns either what it decoded or a text saying what was wrong, which callers prefix with
 * what they were reading. No state is kept between calls.
 */
#include "remote/Protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>
#include <QtEndian>

#include <cmath>

using namespace Qt::StringLiterals;

namespace remote {

namespace {

// The one key of a stream-reference object; fromJson refuses an object with any other key beside
// it.
const QString kStreamKey = u"stream"_s;
// Both sides send exactly this name in their greeting, and isGreeting accepts a peer only when it
// matches.
const QString kGreetingName = u"Norvex remote methods"_s;
// Whole numbers a JSON double carries exactly.
constexpr double kMaxExactInteger = 9007199254740992.0;

// A value that is none of the four kinds, such as std::monostate for a null stream, becomes JSON
// null, which fromJson reads back as an empty Value.
QJsonValue toJson(const Value &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *number = std::get_if<qint64>(&value))
        return QJsonValue(*number);
    if (const auto *bytes = std::get_if<QByteArray>(&value)) {
        QJsonArray array;
        // Each byte goes through unsigned char, so 0xFF becomes 255 rather than -1, matching the
        // 0..255 range that fromJson accepts.
        for (const char byte : *bytes)
            array.append(int(static_cast<unsigned char>(byte)));
        return array;
    }
    // Only the index travels in the JSON; the stream's bytes go separately, after the message.
    if (const auto *stream = std::get_if<StreamRef>(&value))
        return QJsonObject{{kStreamKey, stream->index}};
    return QJsonValue::Null;
}

// Accepts only a JSON number that is whole and within the exact range. For example, 3.0 gives 3,
// while 3.5 and the string "3" give nullopt. A missing object key reads as undefined and also
// gives nullopt.
std::optional<qint64> wholeNumber(const QJsonValue &json)
{
    if (!json.isDouble())
        return std::nullopt;
    const double number = json.toDouble();
    if (std::trunc(number) != number || std::fabs(number) > kMaxExactInteger)
        return std::nullopt;
    return qint64(number);
}

// One value of a message, or why it is none.
std::variant<Value, QString> fromJson(const QJsonValue &json)
{
    // Booleans and undefined values fall to the default case and are refused.
    switch (json.type()) {
    case QJsonValue::Null:
        return Value{};
    case QJsonValue::String:
        return Value{json.toString()};
    case QJsonValue::Double:
        if (const auto number = wholeNumber(json))
            return Value{*number};
        return u"a number that is not whole"_s;
    case QJsonValue::Array: {
        const QJsonArray array = json.toArray();
        QByteArray bytes;
        bytes.reserve(array.size());
        for (const QJsonValue &element : array) {
            const auto byte = wholeNumber(element);
            // For example, [0, 255, 256] fails at the third element, and -1 or 1.5 would fail the
            // same way.
            if (!byte || *byte < 0 || *byte > 255)
                return u"a byte array with an element that is no byte (0..255)"_s;
            bytes.append(char(*byte));
        }
        return Value{bytes};
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        const auto index = wholeNumber(object.value(kStreamKey));
        // For example, {"stream":2} passes, while {"stream":2,"x":1} fails on its size, and
        // {"stream":-1} fails on its range.
        if (object.size() != 1 || !index || *index < 0 || *index > 1000)
            return u"an object that is no stream reference"_s;
        return Value{StreamRef{int(*index)}};
    }
    default:
        return u"a value of an unknown kind"_s;
    }
}

// The values of an array; what is wrong with the first bad one names it by noun and position.
std::variant<QList<Value>, QString> valuesFromJson(const QJsonArray &array, const QString &noun)
{
    QList<Value> values;
    values.reserve(array.size());
    // A failure reads, for example, "input 2 is a number that is not whole", counting from 0.
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto value = fromJson(array.at(i));
        if (const auto *problem = std::get_if<QString>(&value))
            return u"%1 %2 is %3"_s.arg(noun).arg(i).arg(*problem);
        values.append(std::get<Value>(std::move(value)));
    }
    return values;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Tells invalid JSON, which is reported with Qt's error text and byte offset, apart from valid
// JSON whose top level is an array or a scalar.
std::variant<QJsonObject, QString> parseObject(QByteArrayView json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return u"not JSON (%1 at byte %2)"_s.arg(error.errorString()).arg(error.offset);
    if (!document.isObject())
        return u"JSON, but not an object"_s;
    return document.object();
}

// Numbers become decimal digits and texts become percent-encoded UTF-8. Every other kind gives an
// empty segment, so the path still holds one slash for it.
QByteArray inputText(const Value &value)
{
    if (const auto *number = std::get_if<qint64>(&value))
        return QByteArray::number(*number);
    if (const auto *text = std::get_if<QString>(&value))
        return QUrl::toPercentEncoding(*text);
    return {};
}

} // namespace

bool Request::carriesStream() const
{
    return std::any_of(inputs.begin(), inputs.end(),
                       [](const Value &value) { return std::holds_alternative<StreamRef>(value); });
}

// Example: context "datasnap/", class "Files", method "Get" and inputs [7, "a b"] give
// "/datasnap/rest/Files/Get/7/a%20b". The context keeps its slashes unencoded, so a nested context
// stays as path segments.
QByteArray Protocol::restPath(const QString &context, const Request &request)
{
    const bool post = request.carriesStream();
    QByteArray path = '/' + QUrl::toPercentEncoding(context, "/") + "rest/" +
                      QUrl::toPercentEncoding(request.className) + '/';
    const QByteArray method = QUrl::toPercentEncoding(request.methodName);
    // With a stream input the method is wrapped in %22 quotes, and the loop below leaves the
    // stream out of the path, because its bytes go as the POST body.
    path += post ? "%22" + method + "%22" : method;
    for (const Value &input : request.inputs) {
        if (!std::holds_alternative<StreamRef>(input))
            path += '/' + inputText(input);
    }
    return path;
}

// Reverses restPath. Every input comes back as text, so 7 returns as "7". For example,
// "/datasnap/rest/Files/%22Put%22/x?a=1" gives class Files, method Put and inputs ["x",
// StreamRef{0}].
std::variant<Request, QString> Protocol::parseRestPath(QByteArrayView path, const QString &context)
{
    QByteArrayView rest = path;
    if (const qsizetype query = rest.indexOf('?'); query >= 0)
        rest = rest.first(query);
    // Built exactly as in restPath, so a path made by restPath always matches its own context.
    const QByteArray prefix = '/' + QUrl::toPercentEncoding(context, "/") + "rest/";
    if (!rest.startsWith(prefix))
        return u"the path does not start with %1"_s.arg(QString::fromLatin1(prefix));
    // split keeps empty parts, so a trailing slash, as in "Files/Get/", gives one empty text
    // input.
    const QList<QByteArray> parts = rest.sliced(prefix.size()).toByteArray().split('/');
    if (parts.size() < 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return u"the path names no class and method"_s;
    Request request;
    request.className = QUrl::fromPercentEncoding(parts[0]);
    QString method = QUrl::fromPercentEncoding(parts[1]);
    // Quotes are checked after decoding, so %22 and a literal quote both count. The size check
    // keeps a lone quote from being both start and end.
    const bool quoted = method.size() >= 2 && method.startsWith(u'"') && method.endsWith(u'"');
    request.methodName = quoted ? method.mid(1, method.size() - 2) : method;
    for (qsizetype i = 2; i < parts.size(); ++i)
        request.inputs.append(QUrl::fromPercentEncoding(parts[i]));
    if (quoted)
        request.inputs.append(StreamRef{0});
    return request;
}

// Example output: {"execute":{"Files.Get":[7,"a b"]}} in compact form, with the inputs in request
// order.
QByteArray Protocol::executeMessage(const Request &request)
{
    QJsonArray inputs;
    for (const Value &input : request.inputs)
        inputs.append(toJson(input));
    return compact(QJsonObject{{u"execute"_s, QJsonObject{{request.fullName(), inputs}}}});
}

std::variant<Request, QString> Protocol::parseExecuteMessage(QByteArrayView json)
{
    auto parsed = parseObject(json);
    if (const auto *problem = std::get_if<QString>(&parsed))
        return u"the request is %1"_s.arg(*problem);
    // A missing or non-object "execute" becomes an empty object here and fails the size check
    // below.
    const QJsonObject execute = std::get<QJsonObject>(parsed).value(u"execute"_s).toObject();
    if (execute.size() != 1 || !execute.begin().value().isArray())
        return u"the request holds no \"execute\" object with one method and its inputs"_s;
    const QString fullName = execute.begin().key();
    // The name is split at the first dot, so "A.B.C" gives class "A" and method "B.C", while
    // ".Get" and "Files." are refused. streamResult is never set by this parser.
    const qsizetype dot = fullName.indexOf(u'.');
    if (dot <= 0 || dot == fullName.size() - 1)
        return u"the method name \"%1\" is not Class.Method"_s.arg(fullName);
    auto values = valuesFromJson(execute.begin().value().toArray(), u"input"_s);
    if (const auto *problem = std::get_if<QString>(&values))
        return *problem;
    return Request{fullName.left(dot), fullName.mid(dot + 1), std::get<QList<Value>>(std::move(values))};
}

QByteArray Protocol::resultMessage(const QList<Value> &values)
{
    QJsonArray array;
    for (const Value &value : values)
        array.append(toJson(value));
    return compact(QJsonObject{{u"result"_s, array}});
}

QByteArray Protocol::errorMessage(const QString &message)
{
    return compact(QJsonObject{{u"error"_s, message}});
}

// When "error" is present it decides the answer, even if a "result" array is there as well.
Answer Protocol::decodeAnswer(QByteArrayView json)
{
    auto parsed = parseObject(json);
    if (const auto *problem = std::get_if<QString>(&parsed))
        return Answer::malformed(u"the answer is %1"_s.arg(*problem));
    // Other servers may add keys of their own beside these two; they are left alone.
    const QJsonObject object = std::get<QJsonObject>(parsed);
    if (object.contains(u"error"_s)) {
        const QJsonValue message = object.value(u"error"_s);
        if (!message.isString())
            return Answer::malformed(u"the answer's \"error\" is not a text"_s);
        return Answer::serverError(message.toString());
    }
    if (!object.value(u"result"_s).isArray())
        return Answer::malformed(u"the answer holds neither a \"result\" array nor an \"error\""_s);
    auto values = valuesFromJson(object.value(u"result"_s).toArray(), u"result value"_s);
    if (const auto *problem = std::get_if<QString>(&values))
        return Answer::malformed(u"the answer's %1"_s.arg(*problem));
    return Answer::result(std::get<QList<Value>>(std::move(values)));
}

// Example: length 300 gives the bytes 00 01 2C preceded by 00, written most significant first; all
// four uninitialized bytes are overwritten.
QByteArray Protocol::frameHeader(quint32 length)
{
    QByteArray header(kFrameHeaderSize, Qt::Uninitialized);
    qToBigEndian(length, header.data());
    return header;
}

// Reads only the first four bytes; the caller must supply at least that many.
quint32 Protocol::frameLength(QByteArrayView header)
{
    return qFromBigEndian<quint32>(header.data());
}

QByteArray Protocol::greetingFrame()
{
    // The frame length counts the trailing blank line as well as the JSON.
    const QByteArray content =
        compact(QJsonObject{{u"greeting"_s, kGreetingName}, {u"version"_s, 1}}) + "\r\n\r\n";
    return frameHeader(quint32(content.size())) + content;
}

bool Protocol::isGreeting(QByteArrayView content)
{
    // The size check bounds the work before any parsing is done. The version goes through
    // wholeNumber, so a string "1" is refused.
    if (content.size() > kMaxGreetingFrame)
        return false;
    auto parsed = parseObject(content);
    const auto *object = std::get_if<QJsonObject>(&parsed);
    return object && object->value(u"greeting"_s).toString() == kGreetingName &&
           wholeNumber(object->value(u"version"_s)) == 1;
}

} // namespace remote
