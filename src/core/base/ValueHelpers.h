#pragma once

#include <QString>

// Reads a dotted IPv4 address into four octets. Returns true when the text
// is NOT a valid address. An empty text is an error and leaves the octets
// unchanged. Otherwise each of the four parts (the text before the next ".",
// and for the fourth part all that remains) is read by the whole-number rule;
// a part outside 0..255 or not a number gives 0 and marks the error.
bool Str_To_IP(const QString &text, int &o1, int &o2, int &o3, int &o4);

// True when `text` holds a character other than 0-9, A-Z, a-z. With mode 1
// the first character must also be a lower-case letter a-z. An empty text
// returns false.
bool Check_Alnum_Name(const QString &text, int mode);
