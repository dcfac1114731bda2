#pragma once

#include <QString>
#include <exception>

class StringTable;

// What an operation that failed with `e` tells the user: the text of a file
// fault (XmlError) in the language of `strings`, else what() as it stands.
QString errorText(const std::exception &e, const StringTable &strings);
