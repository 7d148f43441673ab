// Values of the expression rules. A failing operation sets the status and
// gives 0, and the expression goes on from there: the status keeps the code
// of the last failure.

#include <zp2d/cmdlang/zpcs_parser.h>

#include <zp2d/cmdlang/qtzpcs.h>

#include <climits>
#include <cmath>

namespace Zp2d {

namespace {

double failWith(int status)
{
    zpcs_status = status;
    return 0.0;
}

// b converted to a 32-bit integer as the machine's truncating conversion
// does: NaN and values outside the range become INT_MIN.
double truncatedToInt32(double b)
{
    if (!(b >= -2147483648.0 && b < 2147483648.0))
        return double(INT_MIN);
    return double(static_cast<int>(b));
}

} // namespace

double zpcs_expressionValue(int rule, double a, double b)
{
    switch (rule) {
    case 252: return a + b;
    case 253: return a - b;
    case 254: return a * b;
    case 255: return b == 0.0 ? failWith(ZpcsDivisionByZero) : a / b;
    case 256:
        if (a < 0.0 && truncatedToInt32(b) != b)
            return failWith(ZpcsNegativeRoot);
        return std::pow(a, b);
    case 257: return -a;
    case 258: return a;
    case 259: return std::fabs(a);
    case 260: return a < 0.0 ? -1.0 : (a > 0.0 ? 1.0 : 0.0);
    case 261: return a > 0.0 ? std::log(a) : CommandHost::instance().logZero();
    case 262: return std::exp(a);
    case 263: return a > 0.0 ? std::log10(a) : CommandHost::instance().logZero();
    case 264: return a >= 0.0 ? std::sqrt(a) : failWith(ZpcsNegativeRoot);
    case 265: return std::sin(a);
    case 266: return std::cos(a);
    case 267: return std::tan(a);
    case 268: return a >= -1.0 && a <= 1.0 ? std::asin(a) : failWith(ZpcsAsinDomain);
    case 269: return a >= -1.0 && a <= 1.0 ? std::acos(a) : failWith(ZpcsAcosDomain);
    case 270: return std::atan(a);
    case 271:
    case 272: return std::hypot(a, b);
    case 273: return std::sinh(a);
    case 274: return std::cosh(a);
    case 275: return a > b ? a : b;
    case 276: return a < b ? a : b;
    default: return 0.0;
    }
}

} // namespace Zp2d
