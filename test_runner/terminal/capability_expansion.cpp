/*
 * Expands a terminfo capability, a string with % commands, into the bytes for the terminal. An
 * Expander feeds the capability byte by byte to step(), where the current state says what the byte
 * means; command() handles the byte after a %, and longer commands set a state that claims the
 * next bytes. Commands exchange 32-bit numbers through a stack, and formatted values and plain
 * bytes are appended to one output string. The first error ends the walk and is returned as a
 * message in place of the output. Variables live in the caller's object, so they carry over
 * between expansions, including those set before an error.
 */
#include "test_runner/terminal/capability_expansion.hpp"

#include <limits>
#include <optional>
#include <vector>

namespace test_runner::terminal {

namespace {

using Value = std::int32_t;

// Larger widths or precisions would only serve to make the output huge.
constexpr std::size_t max_format_number = 65535;

// What the next byte means. Each Skip state has a Command twin for the byte after a %, because
// skipped text still has to be scanned for the commands that end the skip.
enum class State {
    Normal,
    Command,
    PushParameter,
    SetVariable,
    GetVariable,
    CharConstant,
    CharConstantClose,
    IntConstant,
    FormatPattern,
    SkipToElse,
    SkipToElseCommand,
    SkipToEnd,
    SkipToEndCommand,
};

// The part of a format such as %:-5.3d being read. It only moves forward, so a flag after the
// width is an error.
enum class PatternStage { Flags, Width, Precision };

// Zero in width or precision means no padding, the same as leaving it out.
struct FormatSpec {
    bool alternate = false;
    bool left_justify = false;
    bool explicit_sign = false;
    bool space = false;
    std::size_t width = 0;
    std::size_t precision = 0;
};

constexpr const char* stack_empty = "stack is empty";

bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }
bool is_conversion(char byte) {
    return byte == 'd' || byte == 'o' || byte == 'x' || byte == 'X' || byte == 's';
}

// The byte as the character of the same code point, so the message stays valid UTF-8.
std::string byte_as_character(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
        return std::string(1, byte);
    }
    // Two-byte UTF-8 covers 0x80 to 0xFF: 0xE9 becomes 0xC3 0xA9.
    return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

std::string digits_of(std::uint32_t value, std::uint32_t base, bool upper) {
    const std::string_view digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    // The body runs at least once, so 0 gives "0" and not an empty text.
    do {
        text.insert(text.begin(), digits[value % base]);
        value /= base;
    } while (value != 0);
    return text;
}

// Inserts zeros after the first `keep` characters until the text is `length` long.
std::string zero_pad(std::string text, std::size_t length, std::size_t keep = 0) {
    if (text.size() < length) {
        text.insert(keep, length - text.size(), '0');
    }
    return text;
}

std::expected<std::string, std::string> format_value(Value value, char conversion,
                                                     const FormatSpec& spec) {
    // Octal and hexadecimal show the two's complement bits, so -1 prints as ffffffff in
    // hexadecimal.
    const auto bits = static_cast<std::uint32_t>(value);
    std::string text;
    switch (conversion) {
    case 'd': {
        // Negated in 64 bits, because the smallest 32-bit value has no positive counterpart in 32
        // bits; its magnitude 2147483648 still fits the unsigned type.
        const auto magnitude = static_cast<std::uint32_t>(
            value < 0 ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
        const std::string digits = digits_of(magnitude, 10, false);
        if (spec.explicit_sign) {
            text = zero_pad((value < 0 ? "-" : "+") + digits, spec.precision, 1);
        } else if (value < 0) {
            // Precision counts digits, not the sign, hence one more character and zeros inserted
            // after the sign: -5 with precision 3 gives -005.
            text = zero_pad("-" + digits, spec.precision + 1, 1);
        } else if (spec.space) {
            text = " " + zero_pad(digits, spec.precision);
        } else {
            text = zero_pad(digits, spec.precision);
        }
        break;
    }
    case 'o':
        if (spec.alternate) {
            // The leading 0 counts towards the precision: 8 with precision 4 is "0" followed by
            // "010". The test for 0 keeps the unsigned subtraction from wrapping.
            text = "0" + zero_pad(digits_of(bits, 8, false),
                                  spec.precision == 0 ? 0 : spec.precision - 1);
        } else {
            text = zero_pad(digits_of(bits, 8, false), spec.precision);
        }
        break;
    case 'x':
    case 'X':
        text = zero_pad(digits_of(bits, 16, conversion == 'X'), spec.precision);
        // The prefix is added after the zeros and is not counted in the precision: 255 with
        // precision 4 gives 0x00ff. Zero gets no prefix.
        if (spec.alternate && value != 0) {
            text.insert(0, conversion == 'X' ? "0X" : "0x");
        }
        break;
    default: // 's': every value on the stack is a number
        return std::unexpected("non-number on stack with %s");
    }
    // Width counts the whole text, sign and prefix included, and never cuts: 5 in width 3 gets two
    // spaces in front, or behind with the '-' flag.
    if (spec.width > text.size()) {
        const std::string fill(spec.width - text.size(), ' ');
        text = spec.left_justify ? text + fill : fill + text;
    }
    return text;
}

// x op y for the binary commands; division by zero and overflow are refused before.
Value binary_operation(char operation, Value x, Value y) {
    // Signed overflow is undefined in C++, so sums, differences and products are taken unsigned
    // and wrap: 2147483647 + 1 gives -2147483648.
    const auto ux = static_cast<std::uint32_t>(x);
    const auto uy = static_cast<std::uint32_t>(y);
    switch (operation) {
    case '+':
        return static_cast<Value>(ux + uy);
    case '-':
        return static_cast<Value>(ux - uy);
    case '*':
        return static_cast<Value>(ux * uy);
    case '/':
        return x / y;
    case 'm':
        // Any remainder by -1 is 0; computing it for the smallest value would be undefined
        // behaviour.
        return y == -1 ? 0 : x % y;
    case '&':
        return x & y;
    case '|':
        return x | y;
    case '^':
        return x ^ y;
    case '=':
        return x == y ? 1 : 0;
    case '>':
        return x > y ? 1 : 0;
    case '<':
        return x < y ? 1 : 0;
    case 'A':
        // Only positive numbers count as true here and in 'O', matching the '!' command.
        return x > 0 && y > 0 ? 1 : 0;
    default: // 'O'
        return x > 0 || y > 0 ? 1 : 0;
    }
}

// One expansion: the walk over the capability bytes with its stack and state.
class Expander {
public:
    Expander(std::span<const Value> parameters, ExpansionVariables& variables)
        : variables_(variables) {
        // Parameters not passed stay 0, and those beyond the array are ignored.
        for (std::size_t i = 0; i < parameters.size() && i < parameters_.size(); ++i) {
            parameters_[i] = parameters[i];
        }
    }

    std::expected<std::string, std::string> run(std::string_view capability) {
        for (const char byte : capability) {
            // The result variable hides the member function of the same name, so the call needs
            // this->.
            if (auto step = this->step(byte); !step) {
                return std::unexpected(step.error());
            }
        }
        // Moving a member out leaves the object spent, so run() serves one expansion. A capability
        // that ends in the middle of a command is not an error: the output so far is returned.
        return std::move(output_);
    }

private:
    using Step = std::expected<void, std::string>;

    std::optional<Value> pop() {
        if (stack_.empty()) {
            return std::nullopt;
        }
        const Value value = stack_.back();
        stack_.pop_back();
        return value;
    }

    Step step(char byte) {
        const State state = state_;
        // Back to plain text by default; a command that needs more bytes must set the state again,
        // on every byte it consumes.
        state_ = State::Normal;
        switch (state) {
        case State::Normal:
            if (byte == '%') {
                state_ = State::Command;
            } else {
                output_ += byte;
            }
            return {};
        case State::Command:
            return command(byte);
        case State::PushParameter:
            if (byte < '1' || byte > '9') {
                return std::unexpected("bad param number");
            }
            // %p1 to %p9 reach indexes 0 to 8, so the parameter array must keep at least nine
            // elements.
            stack_.push_back(parameters_[static_cast<std::size_t>(byte - '1')]);
            return {};
        case State::SetVariable: {
            Value* variable = variable_named(byte);
            if (variable == nullptr) {
                return std::unexpected("bad variable name in %P");
            }
            // The name is checked before the pop, so a bad name is reported even when the stack is
            // empty.
            const auto value = pop();
            if (!value) {
                return std::unexpected(stack_empty);
            }
            *variable = *value;
            return {};
        }
        case State::GetVariable: {
            const Value* variable = variable_named(byte);
            if (variable == nullptr) {
                return std::unexpected("bad variable name in %g");
            }
            stack_.push_back(*variable);
            return {};
        }
        case State::CharConstant:
            // Through unsigned char, so that bytes from 0x80 up are pushed as 128 to 255 whether
            // or not char is signed.
            stack_.push_back(static_cast<unsigned char>(byte));
            state_ = State::CharConstantClose;
            return {};
        case State::CharConstantClose:
            if (byte != '\'') {
                return std::unexpected("malformed character constant");
            }
            return {};
        case State::IntConstant:
            return int_constant(byte);
        case State::FormatPattern:
            return format_pattern(byte);
        case State::SkipToElse:
        case State::SkipToEnd:
            // Skipped bytes produce no output. The state has to be restored here because step()
            // has already reset it.
            state_ = byte == '%' ? (state == State::SkipToElse ? State::SkipToElseCommand
                                                               : State::SkipToEndCommand)
                                 : state;
            return {};
        case State::SkipToElseCommand:
        case State::SkipToEndCommand:
            skip_command(byte, state == State::SkipToElseCommand);
            return {};
        }
        return {};
    }

    Step command(char byte) {
        switch (byte) {
        case '%':
            output_ += '%';
            return {};
        case 'c': {
            const auto value = pop();
            if (!value) {
                return std::unexpected(stack_empty);
            }
            // Zero goes out as 0x80, the customary terminfo replacement for NUL. Other values keep
            // their low eight bits: 321 gives 'A'.
            output_ += *value == 0 ? '\x80' : static_cast<char>(*value & 0xFF);
            return {};
        }
        case 'p':
            state_ = State::PushParameter;
            return {};
        case 'P':
            state_ = State::SetVariable;
            return {};
        case 'g':
            state_ = State::GetVariable;
            return {};
        case '\'':
            state_ = State::CharConstant;
            return {};
        case '{':
            int_constant_ = 0;
            state_ = State::IntConstant;
            return {};
        case 'l':
            // The command wants a string's length, but the stack holds only numbers, so it fails
            // either way and only the message differs.
            return std::unexpected(stack_.empty() ? stack_empty : "a non-str was used with %l");
        case '!':
        case '~': {
            const auto x = pop();
            if (!x) {
                return std::unexpected(stack_empty);
            }
            stack_.push_back(byte == '!' ? (*x <= 0 ? 1 : 0) : ~*x);
            return {};
        }
        case 'i':
            // For terminals that count rows and columns from 1: with parameters 4 and 9,
            // %i%p1%d;%p2%d gives 5;10. The parameters themselves change, so only later pushes see
            // it, and a second %i adds one more. The unsigned addition wraps instead of
            // overflowing.
            for (std::size_t i = 0; i < 2; ++i) {
                parameters_[i] = static_cast<Value>(static_cast<std::uint32_t>(parameters_[i]) + 1);
            }
            return {};
        case 'd':
        case 'o':
        case 'x':
        case 'X':
        case 's':
            return convert(byte, FormatSpec{});
        case ':':
        case '#':
        case ' ':
        case '.':
            // A ':' sets no flag itself; it lets '-' and '+' follow as flags, since straight after
            // the % they are subtraction and addition.
            pattern_ = FormatSpec{};
            pattern_.alternate = byte == '#';
            pattern_.space = byte == ' ';
            stage_ = byte == '.' ? PatternStage::Precision : PatternStage::Flags;
            state_ = State::FormatPattern;
            return {};
        // Neither mark does anything when reached in running text: the choice is made at %t, and
        // only skip_command() needs the marks for nesting.
        case '?':
        case ';':
            return {};
        case 't': {
            const auto x = pop();
            if (!x) {
                return std::unexpected(stack_empty);
            }
            // Any value but 0, negative ones too, goes on into the then part. In %?%p1%tA%eB%;
            // parameter 1 gives A and parameter 0 gives B.
            if (*x == 0) {
                skip_level_ = 0;
                state_ = State::SkipToElse;
            }
            return {};
        }
        case 'e':
            // Reaching %e in running text means a then part has just been carried out, so
            // everything up to the matching %; is passed over, including further %e branches of an
            // else-if chain.
            skip_level_ = 0;
            state_ = State::SkipToEnd;
            return {};
        default:
            break;
        }
        if (is_digit(byte)) {
            pattern_ = FormatSpec{};
            // This digit already belongs to the width: %12d starts with 1 here and becomes 12 in
            // format_pattern().
            pattern_.width = static_cast<std::size_t>(byte - '0');
            stage_ = PatternStage::Width;
            state_ = State::FormatPattern;
            return {};
        }
        // This list must match the cases of binary_operation(), whose default treats any other
        // character as 'O'.
        if (std::string_view("+-*/m&|^=><AO").find(byte) != std::string_view::npos) {
            return binary(byte);
        }
        return std::unexpected("unrecognized format option " + byte_as_character(byte));
    }

    Step binary(char operation) {
        // The right operand was pushed last and comes off first: %p1%p2%- is the first parameter
        // minus the second.
        const auto y = pop();
        const auto x = y ? pop() : std::nullopt;
        if (!x) {
            return std::unexpected(stack_empty);
        }
        if ((operation == '/' || operation == 'm') && *y == 0) {
            return std::unexpected(operation == '/' ? "division by zero in %/"
                                                    : "remainder by zero in %m");
        }
        // The quotient 2147483648 does not fit the type. The remainder needs no such refusal, as
        // binary_operation() answers 0 for -1.
        if (operation == '/' && *y == -1 && *x == std::numeric_limits<Value>::min()) {
            return std::unexpected("division overflow in %/: the smallest value divided by -1");
        }
        stack_.push_back(binary_operation(operation, *x, *y));
        return {};
    }

    Step convert(char conversion, const FormatSpec& spec) {
        const auto value = pop();
        if (!value) {
            return std::unexpected(stack_empty);
        }
        auto text = format_value(*value, conversion, spec);
        if (!text) {
            return std::unexpected(text.error());
        }
        output_ += *text;
        return {};
    }

    Step int_constant(char byte) {
        // Empty braces push 0. No minus sign is accepted, so a negative number has to be computed,
        // for example by subtraction.
        if (byte == '}') {
            stack_.push_back(static_cast<Value>(int_constant_));
            return {};
        }
        if (!is_digit(byte)) {
            return std::unexpected("bad int constant");
        }
        int_constant_ = int_constant_ * 10 + (byte - '0');
        // Checked after every digit, so the 64-bit accumulator never exceeds 21474836479 and
        // cannot overflow itself.
        if (int_constant_ > std::numeric_limits<Value>::max()) {
            return std::unexpected("int constant too large");
        }
        state_ = State::IntConstant;
        return {};
    }

    static Step accumulate(std::size_t& number, char digit, const char* overflow) {
        number = number * 10 + static_cast<std::size_t>(digit - '0');
        // Checking at each digit also keeps a long row of digits from wrapping round to a small
        // number.
        if (number > max_format_number) {
            return std::unexpected(overflow);
        }
        return {};
    }

    Step format_pattern(char byte) {
        // A conversion letter may come at any stage and ends the pattern; the state is already
        // Normal again, so plain text follows.
        if (is_conversion(byte)) {
            return convert(byte, pattern_);
        }
        state_ = State::FormatPattern;
        switch (stage_) {
        case PatternStage::Flags:
            // Flags come in any order and may repeat; or-ing keeps the ones already set, including
            // the one that opened the pattern.
            if (byte == '#' || byte == '-' || byte == '+' || byte == ' ') {
                pattern_.alternate |= byte == '#';
                pattern_.left_justify |= byte == '-';
                pattern_.explicit_sign |= byte == '+';
                pattern_.space |= byte == ' ';
                return {};
            }
            if (is_digit(byte)) {
                stage_ = PatternStage::Width;
                pattern_.width = static_cast<std::size_t>(byte - '0');
                return {};
            }
            break;
        case PatternStage::Width:
            if (is_digit(byte)) {
                return accumulate(pattern_.width, byte, "format width overflow");
            }
            break;
        case PatternStage::Precision:
            if (is_digit(byte)) {
                return accumulate(pattern_.precision, byte, "format precision overflow");
            }
            break;
        }
        // The width may be missing, as in %:-.3d, but a second '.' falls through to the error.
        if (byte == '.' && stage_ != PatternStage::Precision) {
            stage_ = PatternStage::Precision;
            return {};
        }
        return std::unexpected("invalid format specifier");
    }

    // The byte after a '%' while skipping: nested %? ... %; pairs are counted, and only the
    // %e or %; of the current level ends the skip.
    void skip_command(char byte, bool to_else) {
        // The level is that of the conditional whose branch is being skipped. A %? raises it, so
        // the %e and %; of an inner conditional are passed over, and the inner %; lowers it again.
        const State resume = to_else ? State::SkipToElse : State::SkipToEnd;
        state_ = resume;
        if (byte == '?') {
            ++skip_level_;
        } else if (byte == ';') {
            if (skip_level_ == 0) {
                // This also ends a search for %e: a false condition without an else part resumes
                // after its %;.
                state_ = State::Normal;
            } else {
                --skip_level_;
            }
        } else if (byte == 'e' && to_else && skip_level_ == 0) {
            state_ = State::Normal;
        }
    }

    // Capitals name static variables and small letters dynamic ones, at index 0 for 'A' or 'a' up
    // to 25. Null means that the byte is no letter, and the callers turn that into an error.
    Value* variable_named(char byte) {
        if (byte >= 'A' && byte <= 'Z') {
            return &variables_.static_variables[static_cast<std::size_t>(byte - 'A')];
        }
        if (byte >= 'a' && byte <= 'z') {
            return &variables_.dynamic_variables[static_cast<std::size_t>(byte - 'a')];
        }
        return nullptr;
    }

    std::array<Value, max_expansion_parameters> parameters_{};
    // Refers to the caller's object, which must outlive the expander.
    ExpansionVariables& variables_;
    std::vector<Value> stack_;
    std::string output_;
    State state_ = State::Normal;
    // Wider than a stack value, so that a constant that is too large can be detected before it is
    // narrowed.
    std::int64_t int_constant_ = 0;
    FormatSpec pattern_;
    PatternStage stage_ = PatternStage::Flags;
    std::size_t skip_level_ = 0;
};

} // namespace

std::expected<std::string, std::string> expand_capability(std::string_view capability,
                                                          std::span<const std::int32_t> parameters,
                                                          ExpansionVariables& variables) {
    // A new Expander for each call starts with an empty stack and output; only the variables
    // persist.
    return Expander(parameters, variables).run(capability);
}

} // namespace test_runner::terminal
