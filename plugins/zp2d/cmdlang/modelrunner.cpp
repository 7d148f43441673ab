// The runner behind generic response-surface models: one evaluation of the
// model's command text under its own evaluator object. The value reaches the
// model only when the evaluation succeeded; a failing text leaves the model's
// fallback of 0.

#include <zp2d/cmdlang/modelrunner.h>

#include <zp2d/cmdlang/qtzpcs.h>

#include <zp2d/qtzpktf/ktfrsm.h>

namespace Zp2d {

void zpcs_installModelRunner()
{
    KTFCommandLanguage language;
    language.run = [](const QByteArray& text, double* result) {
        QtZpCs evaluator;
        double value = 0.0;
        const int status = zpcs_eval(kZpcsTagText, text.constData(), kZpcsTagResult, &value, kZpcsTagEcho, 0);
        // The target view is known only while the evaluator lives.
        zpcs_repaintTarget();
        if (status == 0 && result)
            *result = value;
        return status;
    };
    ktfrsm_setcommandlanguage(language);
}

} // namespace Zp2d
