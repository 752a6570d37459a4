#include "app/ArgumentText.h"

namespace vantle {

std::string argumentText(const std::vector<std::string>& arguments)
{
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += arguments[i];
    }
    return text;
}

bool startsHidden(const std::string& argumentText)
{
    // An empty command line behaves as "/c", which has no effect.
    const std::string text = argumentText.empty() ? std::string("/c") : argumentText;
    return text.compare(0, 2, "/m") == 0;
}

}  // namespace vantle
