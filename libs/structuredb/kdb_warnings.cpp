/*
 * Hands a finished warning's text to DW_warn, skipping empty ones.
 */
#include <structuredb/kdb_warnings.h>

KDBWarning::~KDBWarning()
{
    const std::string text = m_text.str();
    if (!text.empty())
        DW_warn(text);
}
