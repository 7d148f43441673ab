#pragma once
// Errors of the ML library: a severity, a code, a short and a long text, up
// to three choices for the user and a report handler. The predefined errors
// are process-wide; "All OK" is recognised by identity.

#include <cstdint>
#include <cstdio>

class MLError;

using MLErrorHandler = int (*)(const MLError* error, intptr_t a, intptr_t b, intptr_t c);

class MLError {
public:
    enum Severity { None = 0, Normal, Fatal, Plain, Warning, Information, Narrative, Debug };

    constexpr MLError(int severity, int code, const char* shortText, const char* longText,
                      const char* choice0 = nullptr, const char* choice1 = nullptr,
                      const char* choice2 = nullptr, MLErrorHandler handler = &MLError::report)
        : m_severity(severity), m_code(code), m_shortText(shortText), m_longText(longText),
          m_choices{choice0, choice1, choice2}, m_handler(handler)
    {
    }
    virtual ~MLError() = default;

    int severity() const { return m_severity; }
    int code() const { return m_code; }
    const char* shortText() const { return m_shortText; }
    const char* longText() const { return m_longText; }
    const char* choice(int i) const { return (i >= 0 && i < 3) ? m_choices[i] : nullptr; }
    MLErrorHandler handler() const { return m_handler; }

    // The 13-character name printed before the short text ("" for 0 and
    // out-of-range severities).
    static const char* severityName(int severity);

    // The default handler: reports on standard error and, when the error has
    // choices, asks on standard input; returns 0 for no error and "All OK",
    // 1 without choices, else the chosen index + 1.
    static int report(const MLError* error, intptr_t a, intptr_t b, intptr_t c);
    // The same over given streams.
    static int reportTo(const MLError* error, intptr_t a, intptr_t b, intptr_t c, FILE* out, FILE* in);

    // The predefined error with this code, or null.
    static const MLError* predefined(int code);

private:
    int m_severity;
    int m_code;
    const char* m_shortText;
    const char* m_longText;
    const char* m_choices[3];
    MLErrorHandler m_handler;
};

// Writes to standard error in the stream's default format.
class MLErrorStream {
public:
    virtual ~MLErrorStream() = default;
    virtual MLErrorStream& write(double value);
    virtual MLErrorStream& write(long value);
    virtual MLErrorStream& write(const char* text);

    MLErrorStream& operator<<(double value) { return write(value); }
    MLErrorStream& operator<<(long value) { return write(value); }
    MLErrorStream& operator<<(int value) { return write(long(value)); }
    MLErrorStream& operator<<(const char* text) { return write(text); }
};

extern const MLError MLErrAllOK;              // 0
extern const MLError MLErrUnknown;            // 1
extern const MLError MLErrUndefined;          // 2
extern const MLError MLErrUndefinedResult;    // 3
extern const MLError MLErrNotInteger;         // 10
extern const MLError MLErrNotReal;            // 11
extern const MLError MLErrNotString;          // 12
extern const MLError MLErrStreamOpen;         // 20
extern const MLError MLErrStreamNotOpen;      // 21
extern const MLError MLErrCantOpenFile;       // 22
extern const MLError MLErrEOF;                // 23
extern const MLError MLErrNoTokens;           // 30
extern const MLError MLErrLeftHandInvalid;    // 31
extern const MLError MLErrRightHandInvalid;   // 32
extern const MLError MLErrEnumMismatch;       // 33
extern const MLError MLErrEnumNotRegistered;  // 34
extern const MLError MLErrInvalidEnum;        // 35
extern const MLError MLErrTokenInvalid;       // 36
extern const MLError MLErrNoMoreInput;        // 37
