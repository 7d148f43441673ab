/*
 * Defines the shared error constants, looks them up by code, and prints an error to a stream,
 * asking the user to pick when the error offers choices. A report goes from report() to
 * reportTo(), which first lets a handler of the error's own take over and otherwise prints two
 * lines and, if needed, prompts until it gets a valid answer. The constants are compared by
 * address, so they are to be passed by pointer and not copied. The small stream class at the end
 * sends values to standard error through overridable write methods.
 */
#include <ml/mlerror.h>

#include <cstring>
#include <iostream>

// The constructor is constexpr and its arguments are constants, so these objects are ready before
// dynamic initialisation starts and can be used from other static initialisers. Omitted arguments
// leave them without choices and with report() as their handler.
const MLError MLErrAllOK(0, 0, "All OK", "No error returned from system");
const MLError MLErrUnknown(2, 1, "Unknown Error", "An error has occured that has no unique description");
const MLError MLErrUndefined(2, 2, "Undefined Error",
                             "Often occurs if a function is not fully implemented has been called, please "
                             "contact Korvane if you see this error.");
const MLError MLErrUndefinedResult(2, 3, "Undefined result", "An attempt to access an undefined result has been made.");
const MLError MLErrNotInteger(2, 10, "Not an Integer", "Expecting an integer number but one was not found.");
const MLError MLErrNotReal(2, 11, "Not a Real Number", "Expecting a real number but one was not found.");
const MLError MLErrNotString(2, 12, "Not a String", "Expecting an ASCII string but one was not found.");
const MLError MLErrStreamOpen(2, 20, "Stream Open", "The required input or output is already open.");
const MLError MLErrStreamNotOpen(2, 21, "Stream Not Open", "An input or output destination is not specified.");
const MLError MLErrCantOpenFile(2, 22, "Can't open file",
                                "The specified file can not be opened in the manner required. For reading this "
                                "error normally indicated the file does not exist. For writing this normaly "
                                "indicates a file permission problem.");
const MLError MLErrEOF(2, 23, "EOF", "The end of the input file or stream was encountered and may not be expected.");
const MLError MLErrNoTokens(2, 30, "No Tokens", "The parser does not have any tokens defined.");
const MLError MLErrLeftHandInvalid(2, 31, "Left Hand Of Expression Invalid",
                                   "The left hand side of the expression does not match any allowed input.");
const MLError MLErrRightHandInvalid(2, 32, "Right Hand Of Expresion Invalid",
                                    "The right hand side of the input is invalid. Perhaps it is of the wrong type.");
const MLError MLErrEnumMismatch(2, 33, "Enumeration table mismatch",
                                "The file parser enumeration table has been built incorectly, please contact "
                                "Korvane if you see this error.");
const MLError MLErrEnumNotRegistered(2, 34, "Enumeration table not registered",
                                     "The required enumeration table is not registered with the file parser, "
                                     "please contact Korvane if you see this error.");
const MLError MLErrInvalidEnum(2, 35, "Invalid Enumeration",
                               "An enumeration is expected but the value given does not match any allowed "
                               "enumeration.");
const MLError MLErrTokenInvalid(2, 36, "Token Invalid",
                                "The token can not be converted to a full token definition, thus the token "
                                "given is invalid.");
// Carries severity 3 and so prints as "Error", where the errors above, apart from "All OK", carry
// 2 and print as "Fatal Error".
const MLError MLErrNoMoreInput(3, 37, "No more input", "End of input reached for given line or file.");

// The table is indexed by the Severity value, so its order must follow the enum. The names are
// padded to one width, which the blank indent of the long text in reportTo matches.
const char* MLError::severityName(int severity)
{
    static const char* const names[] = {"",
                                        "Normal      :",
                                        "Fatal Error :",
                                        "Error       :",
                                        "Warning     :",
                                        "Information :",
                                        "Naritive    :",
                                        "Debug       :"};
    return (severity >= 0 && severity < 8) ? names[severity] : "";
}

// A linear search over a list kept by hand: a new constant is found only after it is added here.
// Codes have gaps; 4, for example, gives null.
const MLError* MLError::predefined(int code)
{
    static const MLError* const all[] = {
        &MLErrAllOK,         &MLErrUnknown,          &MLErrUndefined,       &MLErrUndefinedResult,
        &MLErrNotInteger,    &MLErrNotReal,          &MLErrNotString,       &MLErrStreamOpen,
        &MLErrStreamNotOpen, &MLErrCantOpenFile,     &MLErrEOF,             &MLErrNoTokens,
        &MLErrLeftHandInvalid, &MLErrRightHandInvalid, &MLErrEnumMismatch,  &MLErrEnumNotRegistered,
        &MLErrInvalidEnum,   &MLErrTokenInvalid,     &MLErrNoMoreInput};
    for (const MLError* e : all)
        if (e->code() == code)
            return e;
    return nullptr;
}

int MLError::report(const MLError* error, intptr_t a, intptr_t b, intptr_t c)
{
    return reportTo(error, a, b, c, stderr, stdin);
}

int MLError::reportTo(const MLError* error, intptr_t a, intptr_t b, intptr_t c, FILE* out, FILE* in)
{
    if (!error)
        return 0;
    // The comparison with report() prevents endless recursion, since report() itself calls this
    // function. A null handler falls through to the default output. A custom handler is given
    // neither of the two streams.
    if (error->m_handler && error->m_handler != &MLError::report)
        return error->m_handler(error, a, b, c);
    // Tests the address, not the code: another MLError with code 0 is still printed.
    if (error == &MLErrAllOK)
        return 0;
    std::fprintf(out, "%s%s -- %d\n", severityName(error->m_severity), error->m_shortText ? error->m_shortText : "",
                 error->m_code);
    std::fprintf(out, "             %s\n", error->m_longText ? error->m_longText : "");
    // Finds the lowest slot in use. Slots may have gaps, so an error with only a third choice
    // gives 2 here; -1 means that there is nothing to ask.
    int first = -1;
    for (int i = 0; i < 3 && first < 0; ++i)
        if (error->m_choices[i])
            first = i;
    if (first < 0)
        return 1;
    // Prompts again after each invalid answer; the loop ends with a valid digit or with the end of
    // the input.
    for (;;) {
        std::fputs("Enter      : ", out);
        for (int i = 0; i < 3; ++i)
            if (error->m_choices[i])
                std::fprintf(out, "%s[%d] ", error->m_choices[i], i);
        std::fputs("\n", out);
        std::fflush(out);
        char line[256];
        // Without more input (closed stdin, a GUI process) nobody can answer:
        // take the first choice instead of asking forever.
        if (!std::fgets(line, sizeof line, in))
            return first + 1;
        // Only the first character of the line counts, so "1x" is taken as 1. With choices in
        // slots 0 and 2, the answer 2 returns 3, while 1 names an empty slot and brings the prompt
        // back.
        const int d = line[0] - '0';
        if (d >= 0 && d <= 2 && error->m_choices[d])
            return d + 1;
    }
}

// The << operators of the class end in one of these three overloads, so overriding them in a
// derived class redirects the output.
MLErrorStream& MLErrorStream::write(double value)
{
    std::cerr << value;
    return *this;
}

MLErrorStream& MLErrorStream::write(long value)
{
    std::cerr << value;
    return *this;
}

MLErrorStream& MLErrorStream::write(const char* text)
{
    // Inserting a null character pointer into a standard stream is not allowed, so null is written
    // as an empty text.
    std::cerr << (text ? text : "");
    return *this;
}
