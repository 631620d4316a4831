/*
 * Checks the format rules for credential configurations and the order in which they speak. Each
 * table row holds a configuration and either the expected error or nothing, and expect_outcome
 * validates it and compares. The secret reference is judged first, for being blank and then for
 * its scheme, and the client id comes after it. The helpers with_ref and with_client hold one side
 * valid, so that a row can fail only through the field it varies.
 */
#include "crates/service/src/credential_config.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using service::ConfigValidationError;
using service::CredentialConfig;

const ConfigValidationError ref_required{"secret_ref", "secret_ref is required"};
const ConfigValidationError ref_scheme{"secret_ref",
                                       "secret_ref must start with wincred: or encfile:"};
const ConfigValidationError client_required{"client_id", "github oauth client_id is required"};

struct Case {
    std::string_view name;
    CredentialConfig config;
    std::optional<ConfigValidationError> expected; // nullopt: passes
};

// The client id is valid here, so any error has to come from the reference.
CredentialConfig with_ref(std::string ref) {
    return CredentialConfig{"client-id", std::nullopt, std::move(ref), false};
}

// The reference is valid here, so only the client id and the flag that waives it decide the
// outcome.
CredentialConfig with_client(std::optional<std::string> client_id, bool optional = false) {
    return CredentialConfig{std::move(client_id), std::nullopt, "wincred:github/oauth", optional};
}

// A streamed message is evaluated only when its check fails, so error() is not read from a
// successful result. ASSERT_TRUE leaves just this function, so the calling loop goes on with its
// next row.
void expect_outcome(const Case& c) {
    const service::ValidationResult result = c.config.validate_format_only();
    if (!c.expected) {
        EXPECT_TRUE(result.is_ok()) << c.name << ": " << result.error().message;
        EXPECT_FALSE(result.is_err()) << c.name;
        return;
    }
    ASSERT_TRUE(result.is_err()) << c.name;
    EXPECT_FALSE(result.is_ok()) << c.name;
    EXPECT_EQ(result.error(), *c.expected) << c.name << ": " << result.error().message;
}

// A bare "wincred:" passes because nothing is demanded after the colon, and a trailing space is
// accepted as well. The last two rows break two rules at once and fix which one is reported: the
// reference error, not the missing client id.
TEST(ValidateFormatOnly, MainPaths) {
    const Case cases[] = {
        {"github oauth", {"client-id", std::nullopt, "wincred:github/oauth", false}, std::nullopt},
        {"client id waived",
         {std::nullopt, std::nullopt, "encfile:shopify/token", true},
         std::nullopt},
        {"bare encfile scheme", with_ref("encfile:"), std::nullopt},
        {"bare wincred scheme", with_ref("wincred:"), std::nullopt},
        {"trailing space after reference", with_ref("wincred:github/oauth "), std::nullopt},
        {"empty ref before absent client id",
         {std::nullopt, std::nullopt, "", false},
         ref_required},
        {"bad scheme before absent client id",
         {std::nullopt, std::nullopt, "vault:x", false},
         ref_scheme},
    };
    for (const Case& c : cases) {
        expect_outcome(c);
    }
}

// Blank means made up entirely of Unicode white space in UTF-8, so a check byte by byte with
// isspace would miss the multi-byte rows. The NUL row builds its string by count, since a literal
// would stop at the NUL and give an empty string, which falls under the other error.
TEST(ValidateFormatOnly, BlankSecretRefIsRequired) {
    const Case cases[] = {
        {"empty", with_ref(""), ref_required},
        {"spaces", with_ref("   "), ref_required},
        {"tabs", with_ref("\t\t"), ref_required},
        {"line breaks", with_ref("\r\n\n"), ref_required},
        {"vertical tab and form feed", with_ref("\v\f"), ref_required},
        {"no-break space", with_ref("\xc2\xa0"), ref_required},
        {"ideographic space", with_ref("\xe3\x80\x80\xe3\x80\x80"), ref_required},
        {"next line", with_ref("\xc2\x85"), ref_required},
        {"ogham space mark", with_ref("\xe1\x9a\x80"), ref_required},
        {"en quad to hair space",
         with_ref("\xe2\x80\x80\xe2\x80\x81\xe2\x80\x82\xe2\x80\x83\xe2\x80\x84\xe2\x80\x85"
                  "\xe2\x80\x86\xe2\x80\x87\xe2\x80\x88\xe2\x80\x89\xe2\x80\x8a"),
         ref_required},
        {"line and paragraph separators", with_ref("\xe2\x80\xa8\xe2\x80\xa9"), ref_required},
        {"narrow no-break and math space", with_ref("\xe2\x80\xaf\xe2\x81\x9f"), ref_required},
        {"mixed", with_ref(" \t\xc2\xa0\n\xe3\x80\x80"), ref_required},
        // Not White_Space: the reference is present, so the scheme rule speaks.
        {"zero width space", with_ref("\xe2\x80\x8b"), ref_scheme},
        {"mongolian vowel separator", with_ref("\xe1\xa0\x8e"), ref_scheme},
        {"byte order mark", with_ref("\xef\xbb\xbf"), ref_scheme},
        {"NUL", with_ref(std::string(1, '\0')), ref_scheme},
        {"lone lead byte of no-break space", with_ref("\xc2"), ref_scheme},
    };
    for (const Case& c : cases) {
        expect_outcome(c);
    }
}

// The reference is neither trimmed nor case-folded before the scheme is compared, so even one
// leading space fails. Take care when adding rows: a \x escape swallows all hex digits that follow
// it. It ends properly before "wincred", but would run on into the "e" of "encfile" unless the
// literal is split.
TEST(ValidateFormatOnly, SchemeIsAnExactPrefix) {
    const Case cases[] = {
        {"leading space", with_ref(" wincred:github/oauth"), ref_scheme},
        {"leading no-break space", with_ref("\xc2\xa0wincred:x"), ref_scheme},
        {"upper case", with_ref("WINCRED:x"), ref_scheme},
        {"mixed case", with_ref("EncFile:x"), ref_scheme},
        {"scheme word without colon", with_ref("wincred"), ref_scheme},
        {"encfile without colon", with_ref("encfile/x"), ref_scheme},
        {"other scheme", with_ref("file:x"), ref_scheme},
        {"scheme later in the text", with_ref("x-wincred:x"), ref_scheme},
    };
    for (const Case& c : cases) {
        expect_outcome(c);
    }
}

// A blank client id counts as absent, by the same idea of white space as for the reference. White
// space around a real value does no harm, and the waiver covers a blank value as well as an absent
// one.
TEST(ValidateFormatOnly, ClientIdRule) {
    const Case cases[] = {
        {"absent", with_client(std::nullopt), client_required},
        {"empty", with_client(""), client_required},
        {"spaces", with_client("  "), client_required},
        {"tab and line feed", with_client("\t\n"), client_required},
        {"ideographic space", with_client("\xe3\x80\x80"), client_required},
        {"value with white space around", with_client(" \tclient-id\xc2\xa0"), std::nullopt},
        {"absent but waived", with_client(std::nullopt, true), std::nullopt},
        {"blank but waived", with_client(" ", true), std::nullopt},
    };
    for (const Case& c : cases) {
        expect_outcome(c);
    }
}

// Tries the extra text absent, empty, shaped like a reference and blank. A passing configuration
// must go on passing, and a failing one must keep the same error.
TEST(ValidateFormatOnly, ExtraTextHasNoInfluence) {
    for (const std::optional<std::string>& extra :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("wincred:x"), std::optional<std::string>("  ")}) {
        CredentialConfig passing = with_ref("wincred:github/oauth");
        passing.extra_text = extra;
        expect_outcome({"passing", passing, std::nullopt});
        // The reference is valid, so the missing client id is the only fault, and extra text such
        // as "wincred:x" must not make up for it.
        CredentialConfig failing{std::nullopt, extra, "encfile:x", false};
        expect_outcome({"failing", failing, client_required});
    }
}

} // namespace
