#pragma once

#include <QStringView>

// The form of an e-mail address as the project's message actions accept it.
namespace EmailAddress {

// A local part and a domain of at least five characters around the first "@"; the domain has a full
// stop with at least two characters after it; both parts hold only allowed characters.
bool isValid(QStringView address);
// Every character is an ASCII letter, a digit, a hyphen, a full stop or an underscore (true for the
// empty text).
bool isMailTextValid(QStringView text);

} // namespace EmailAddress
