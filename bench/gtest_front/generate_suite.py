#!/usr/bin/env python3
"""Writes a GoogleTest-style suite of many small cases, spread over several files: plain TESTs
with a few checks each and TEST_Fs on a fixture with set-up and tear-down. With a fourth
argument N, every case first runs N million steps of integer arithmetic (about N ms)."""
import sys
from pathlib import Path


def main() -> None:
    out_dir = Path(sys.argv[1])
    total = int(sys.argv[2])
    files = int(sys.argv[3])
    steps = int(sys.argv[4]) * 1000000 if len(sys.argv) > 4 else 0
    work = ["    volatile std::uint64_t seed = 1;", "    std::uint64_t x = seed;",
            "    for (int i = 0; i < %d; ++i) {" % steps,
            "        x = x * 6364136223846793005u + 1442695040888963407u;", "    }",
            "    EXPECT_NE(x, 0u);"] if steps else []
    out_dir.mkdir(parents=True, exist_ok=True)
    per_file = total // files
    for f in range(files):
        lines = ["#include <gtest/gtest.h>", "#include <cstdint>", "#include <string>", "#include <vector>", "",
                 "namespace {", "class Bag%d : public testing::Test {" % f, "protected:",
                 "    void SetUp() override { items_.assign(4, 1); }",
                 "    void TearDown() override { items_.clear(); }",
                 "    std::vector<int> items_;", "};", "} // namespace", ""]
        for i in range(per_file):
            n = f * per_file + i
            if i % 5 == 4:
                lines += ["TEST_F(Bag%d, Case%d) {" % (f, n)] + work + [
                          "    EXPECT_EQ(items_.size(), 4u);",
                          "    ASSERT_FALSE(items_.empty());", "}"]
            else:
                lines += ["TEST(Suite%d, Case%d) {" % (f, n)] + work + [
                          "    const std::string text = \"case %d\";" % n,
                          "    EXPECT_EQ(text.size(), %du);" % len("case %d" % n),
                          "    EXPECT_TRUE(text.starts_with(\"case\"));",
                          "    EXPECT_NE(%d, -1);" % n, "}"]
        (out_dir / ("gtest_style_%d.cpp" % f)).write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
