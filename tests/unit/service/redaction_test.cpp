#include "crates/service/src/security/redaction.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using service::security::redact_field;
using service::security::redact_secret;

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF), written here
// on its own so that the product's tables need nothing but the product.
bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b0 < 0x80) {
            length = 1;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            low = b0 == 0xE0 ? 0xA0 : 0x80;
            high = b0 == 0xED ? 0x9F : 0xBF;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            low = b0 == 0xF0 ? 0x90 : 0x80;
            high = b0 == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (bytes.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

struct Case {
    std::string_view value;
    std::string_view redacted;
};

TEST(RedactSecret, AsciiByTable) {
    const Case cases[] = {
        {"", "***REDACTED***"},   {"a", "***REDACTED***"},   {"abcdef", "***REDACTED***"},
        {"abcdefg", "abc***efg"}, {"abcdefgh", "abc***fgh"}, {"zkqwv_864209753", "zkq***753"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(redact_secret(c.value), c.redacted) << c.value;
    }
}

TEST(RedactSecret, ShortValueShowsNothingOfIt) {
    // Even a value that contains the replacement text is replaced whole.
    EXPECT_EQ(redact_secret("******"), "***REDACTED***");
    EXPECT_EQ(redact_secret(std::string_view("\0\0\0\0\0\0", 6)), "***REDACTED***");
}

TEST(RedactSecret, MiddleOfALongTokenIsGone) {
    const std::string token = "ghp_0123456789abcdefXYZ";
    const std::string redacted = redact_secret(token);
    EXPECT_EQ(redacted, "ghp***XYZ");
    EXPECT_FALSE(redacted.contains(token.substr(3, token.size() - 6)));
    EXPECT_FALSE(redacted.contains("0123"));
}

TEST(RedactSecret, NonAsciiCutsMoveToCharacterBoundaries) {
    const Case cases[] = {
        // 6 bytes but only two characters: the threshold counts bytes.
        {"\xe6\x97\xa5\xe6\x9c\xac", "***REDACTED***"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9", "***REDACTED***"},
        // Head cut inside the second é moves back; the tail starts on a lead byte.
        {"\xc3\xa9\xc3\xa9\xc3\xa9"
         "a",
         "\xc3\xa9***\xc3\xa9"
         "a"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9***\xc3\xa9"},
        // A three-byte character across the head cut is left out entirely.
        {"ab\xe2\x82\xac"
         "cdefg",
         "ab***efg"},
        // Tail cut inside the last character moves forward past it.
        {"abcdef\xf0\x9f\x98\x80", "abc***"},
        {"\xf0\x9f\x98\x80"
         "abcdef",
         "***def"},
        {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80", "***"},
        {"abcdefg\xc3\xa9", "abc***g\xc3\xa9"},
        // Cuts already on boundaries keep three bytes.
        {"a\xc3\xa9xyzb\xc3\xa9", "a\xc3\xa9***b\xc3\xa9"},
    };
    for (const Case& c : cases) {
        const std::string redacted = redact_secret(c.value);
        EXPECT_EQ(redacted, c.redacted) << c.value;
        EXPECT_TRUE(is_valid_utf8(redacted)) << c.value;
    }
}

TEST(RedactSecret, NeverShowsMoreThanThreeBytesAtEitherEnd) {
    // Every valid text of 7 to 20 bytes built from characters of 1 to 4 bytes.
    const std::string_view pieces[] = {"a", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"};
    for (std::size_t first = 0; first < 4; ++first) {
        for (std::size_t last = 0; last < 4; ++last) {
            for (std::size_t middle = 1; middle <= 12; ++middle) {
                const std::string value = std::string(pieces[first]) + std::string(middle, 'm') +
                                          std::string(pieces[last]);
                if (value.size() < 7) {
                    continue;
                }
                const std::string redacted = redact_secret(value);
                const std::size_t stars = redacted.find("***");
                ASSERT_NE(stars, std::string::npos) << value;
                EXPECT_LE(stars, 3u) << value;
                EXPECT_LE(redacted.size() - stars - 3, 3u) << value;
                EXPECT_TRUE(value.starts_with(redacted.substr(0, stars))) << value;
                EXPECT_TRUE(value.ends_with(redacted.substr(stars + 3))) << value;
                EXPECT_TRUE(is_valid_utf8(redacted)) << value;
            }
        }
    }
}

struct FieldCase {
    std::string_view name;
    std::string_view value;
    std::string_view rendered;
};

TEST(RedactField, ByTable) {
    const FieldCase cases[] = {
        {"token", "abcdef", "token=***REDACTED***"},     {"", "abcdefgh", "=abc***fgh"},
        {"token", "zkqwv_864209753", "token=zkq***753"}, {"a b=", "abcdefgh", "a b==abc***fgh"},
        {"token", "", "token=***REDACTED***"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(redact_field(c.name, c.value), c.rendered) << c.name << " " << c.value;
    }
}

} // namespace
