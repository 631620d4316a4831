/*
 * Checks that the store gives back exactly the bytes it was given, under exactly the reference
 * they were set with, while holding them in a form masked with the one-byte key. Most tests set a
 * value and read it twice: get undoes the mask, and stored_form shows the masked bytes as held. A
 * lookup that finds nothing is an error of kind Missing from get and an empty result from
 * stored_form. Stores are built afresh in each test, so no state passes between them.
 */
#include "crates/service/src/security/encrypted_fallback_store.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using service::SecretStoreErrorKind;
using service::security::EncryptedFallbackStore;

constexpr std::string_view reference = "encfile:shopify/token";

TEST(EncryptedFallbackStore, NewStoreHoldsNothing) {
    const EncryptedFallbackStore store(0x2A);
    const auto result = store.get(reference);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, SecretStoreErrorKind::Missing);
    EXPECT_EQ(result.error().message, "fallback secret not found: encfile:shopify/token");
    EXPECT_EQ(result.error().to_text(),
              "missing: fallback secret not found: encfile:shopify/token");
    // The masked view must agree with get that nothing is there, and not return an empty string,
    // which is the form of a stored empty value.
    EXPECT_FALSE(store.stored_form(reference).has_value());
}

TEST(EncryptedFallbackStore, RoundTripAndExactReferenceMatch) {
    EncryptedFallbackStore store(0x2A);
    ASSERT_TRUE(store.set(reference, "zkqwv_loopcheck").has_value());
    EXPECT_EQ(store.get(reference).value(), "zkqwv_loopcheck");

    // Each entry differs from the stored reference in one way: letter case, a space at either end,
    // a missing tail, no text at all, or another scheme. Any normalising or prefix matching in the
    // lookup would find the value.
    const std::string_view others[] = {
        "ENCFILE:shopify/token",  "encfile:Shopify/token", "encfile:shopify/token ",
        " encfile:shopify/token", "encfile:shopify",       "",
        "wincred:shopify/token",
    };
    for (const std::string_view other : others) {
        const auto result = store.get(other);
        ASSERT_FALSE(result.has_value()) << other;
        EXPECT_EQ(result.error().kind, SecretStoreErrorKind::Missing) << other;
        // The reference is quoted back unchanged; the stored value never appears.
        EXPECT_EQ(result.error().message, "fallback secret not found: " + std::string(other));
    }
}

TEST(EncryptedFallbackStore, SecondSetReplacesTheFirst) {
    EncryptedFallbackStore store(0x11);
    ASSERT_TRUE(store.set(reference, "first-value").has_value());
    ASSERT_TRUE(store.set(reference, "second").has_value());
    // The second value is shorter than the first, so bytes left over from the first would show up
    // here.
    EXPECT_EQ(store.get(reference).value(), "second");
}

TEST(EncryptedFallbackStore, EmptyValueIsStoredAndReturned) {
    EncryptedFallbackStore store(0x11);
    ASSERT_TRUE(store.set(reference, "").has_value());
    const auto result = store.get(reference);
    // An empty value counts as present; a store that used emptiness to mean absence would report
    // Missing here.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "");
}

TEST(EncryptedFallbackStore, DifferentKeysHoldDifferentMaskedForms) {
    EncryptedFallbackStore one(0x2A);
    EncryptedFallbackStore two(0x55);
    ASSERT_TRUE(one.set(reference, "zkqwv_loopcheck").has_value());
    ASSERT_TRUE(two.set(reference, "zkqwv_loopcheck").has_value());
    const std::string masked_one = one.stored_form(reference).value();
    const std::string masked_two = two.stored_form(reference).value();
    // The first byte shows the difference: 'z' is 0x7A, which the key 0x2A turns into 0x50 and the
    // key 0x55 into 0x2F.
    EXPECT_NE(masked_one, masked_two);
    EXPECT_NE(masked_one, "zkqwv_loopcheck");
    EXPECT_NE(masked_two, "zkqwv_loopcheck");
    EXPECT_EQ(one.get(reference).value(), "zkqwv_loopcheck");
    EXPECT_EQ(two.get(reference).value(), "zkqwv_loopcheck");
}

TEST(EncryptedFallbackStore, MaskIsExclusiveOrOfEachByte) {
    EncryptedFallbackStore store(0x20);
    ASSERT_TRUE(store.set(reference, "AbC").has_value());
    // The key 0x20 flips the bit that separates upper and lower case in ASCII: 'A' 0x41 becomes
    // 0x61 'a', 'b' 0x62 becomes 0x42 'B', and 'C' 0x43 becomes 0x63 'c'.
    EXPECT_EQ(store.stored_form(reference).value(), "aBc");
}

std::string every_byte() {
    std::string bytes;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    return bytes;
}

TEST(EncryptedFallbackStore, ReturnsExactlyTheStoredBytesForEveryKey) {
    const std::uint8_t keys[] = {0x00, 0x01, 0x2A, 0x7F, 0x80, 0xA5, 0xFF};
    // The third value needs its length of 10 spelled out, since building a string from the bare
    // literal would stop at the NUL and keep only "nul".
    const std::string values[] = {
        "zkqwv_loopcheck",
        "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
        std::string("nul\0inside", 10),
        every_byte(),
    };
    for (const std::uint8_t key : keys) {
        for (const std::string& value : values) {
            SCOPED_TRACE("key " + std::to_string(key) + ", " + std::to_string(value.size()) +
                         " bytes");
            EncryptedFallbackStore store(key);
            ASSERT_TRUE(store.set(reference, value).has_value());
            const std::string masked = store.stored_form(reference).value();
            EXPECT_EQ(masked.size(), value.size());
            // Only the key 0 leaves the value in clear.
            EXPECT_EQ(masked == value, key == 0);
            const auto result = store.get(reference);
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, value);
        }
    }
}

TEST(EncryptedFallbackStore, ReferencesAreOpaqueBytes) {
    EncryptedFallbackStore store(0x42);
    // The length 14 counts the NUL in the middle, so the reference is kept whole.
    const std::string odd_reference("\xff ref\0with nul", 14);
    ASSERT_TRUE(store.set(odd_reference, "one").has_value());
    ASSERT_TRUE(store.set("", "two").has_value());
    EXPECT_EQ(store.get(odd_reference).value(), "one");
    EXPECT_EQ(store.get("").value(), "two");
    // This literal ends where the odd reference has its NUL. Finding a value here would mean that
    // references are cut at the first NUL.
    EXPECT_FALSE(store.get("\xff ref").has_value());
}

} // namespace
