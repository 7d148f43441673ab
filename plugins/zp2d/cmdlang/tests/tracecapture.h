#pragma once
// Test helpers: run a text through the evaluator and collect what the parser
// reduced, and scan a text into a readable token list.

#include <zp2d/cmdlang/qtzpcs.h>
#include <zp2d/cmdlang/zpcs_parser.h>
#include <zp2d/cmdlang/zpcs_scanner.h>
#include <zp2d/cmdlang/zpcs_tokens.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ZpcsTest {

struct Reduction {
    int rule = 0;
    std::vector<Zp2d::ZpcsArg> values;
};

struct Outcome {
    int status = 0;
    double value = 0.0;
    std::vector<Reduction> reductions;

    // The statement rules (36 and up, below the expression rules, and 277, 278) in order.
    std::vector<int> statements() const
    {
        std::vector<int> out;
        for (const Reduction& r : reductions)
            if ((r.rule >= 36 && r.rule <= 249) || r.rule == 277 || r.rule == 278)
                out.push_back(r.rule);
        return out;
    }
    const Reduction* find(int rule) const
    {
        for (const Reduction& r : reductions)
            if (r.rule == rule)
                return &r;
        return nullptr;
    }
};

// One evaluation with a result slot that starts at `initial`.
inline Outcome evaluate(const std::string& text, double initial = 0.0)
{
    Outcome run;
    run.value = initial;
    Zp2d::zpcs_setTraceHook([&run](int rule, const std::vector<Zp2d::ZpcsArg>& values) {
        run.reductions.push_back({rule, values});
    });
    {
        Zp2d::QtZpCs evaluator;
        run.status = Zp2d::zpcs_eval(Zp2d::kZpcsTagText, text.c_str(), Zp2d::kZpcsTagResult, &run.value,
                                     Zp2d::kZpcsTagEcho, 0);
    }
    Zp2d::zpcs_setTraceHook(nullptr);
    return run;
}

// Tokens as "NAME" or "NAME=value", joined by blanks; the end is not listed.
inline std::string tokens(const std::string& text)
{
    Zp2d::ZpcsBuffer* buffer = Zp2d::zpcs_yy_scan_bytes(text.data(), int(text.size()));
    std::string out;
    for (;;) {
        Zp2d::ZpcsSemantic v;
        const int code = Zp2d::zpcs_yylex(v);
        if (code == Zp2d::ZPCS_END)
            break;
        if (!out.empty())
            out += ' ';
        out += Zp2d::zpcs_tokenName(code);
        char number[64];
        switch (code) {
        case Zp2d::ZPCS_INT:
            std::snprintf(number, sizeof number, "=%d", v.intValue);
            out += number;
            break;
        case Zp2d::ZPCS_FLOAT:
            std::snprintf(number, sizeof number, "=%g", v.doubleValue);
            out += number;
            break;
        case Zp2d::ZPCS_STRING:
        case Zp2d::ZPCS_ONOFF:
        case Zp2d::ZPCS_COMMENT: out += "=" + v.text; break;
        default: break;
        }
    }
    Zp2d::zpcs_yy_delete_buffer(buffer);
    return out;
}

} // namespace ZpcsTest
