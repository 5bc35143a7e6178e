#pragma once
#include <string>

// Number formatting of the heads-up texts.
namespace numbertext {

// Whole number with comma group separators and no decimals: 1234567 -> "1,234,567".
std::string N0(int value);
// The shortest text that reads back as the same float: 75 -> "75", -10 -> "-10", 0.5 -> "0.5".
std::string Shortest(float value);

}  // namespace numbertext
