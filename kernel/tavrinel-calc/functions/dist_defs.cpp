#include "tavrinel-calc/functions/dist.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::dist {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[73] = {
    V("NORM.DIST", 4, 4),
    V("NORMDIST", 4, 4),  // shares the body of NORM.DIST
    V("NORM.S.DIST", 2, 2),
    V("NORMSDIST", 1, 1),
    V("NORM.INV", 3, 3),
    V("NORMINV", 3, 3),  // shares the body of NORM.INV
    V("NORM.S.INV", 1, 1),
    V("NORMSINV", 1, 1),  // shares the body of NORM.S.INV
    V("STANDARDIZE", 3, 3),
    V("PHI", 1, 1),
    V("GAUSS", 1, 1),
    V("LOGNORM.DIST", 4, 4),
    V("LOGNORMDIST", 3, 3),
    V("LOGNORM.INV", 3, 3),
    V("LOGINV", 3, 3),  // shares the body of LOGNORM.INV
    V("EXPON.DIST", 3, 3),
    V("EXPONDIST", 3, 3),  // shares the body of EXPON.DIST
    V("WEIBULL.DIST", 4, 4),
    V("WEIBULL", 4, 4),  // shares the body of WEIBULL.DIST
    V("GAMMA", 1, 1),
    V("GAMMALN", 1, 1),
    V("GAMMALN.PRECISE", 1, 1),
    V("GAMMA.DIST", 4, 4),
    V("GAMMADIST", 4, 4),  // shares the body of GAMMA.DIST
    V("GAMMA.INV", 3, 3),
    V("GAMMAINV", 3, 3),  // shares the body of GAMMA.INV
    V("BETA.DIST", 4, 6),
    V("BETADIST", 3, 5),
    V("BETA.INV", 3, 5),
    V("BETAINV", 3, 5),  // shares the body of BETA.INV
    V("CHISQ.DIST", 3, 3),
    V("CHISQ.DIST.RT", 2, 2),
    V("CHIDIST", 2, 2),  // shares the body of CHISQ.DIST.RT
    V("CHISQ.INV", 2, 2),
    V("CHISQ.INV.RT", 2, 2),
    V("CHIINV", 2, 2),  // shares the body of CHISQ.INV.RT
    L("CHISQ.TEST", 2, 2),
    L("CHITEST", 2, 2),  // shares the body of CHISQ.TEST
    V("F.DIST", 4, 4),
    V("F.DIST.RT", 3, 3),
    V("FDIST", 3, 3),  // shares the body of F.DIST.RT
    V("F.INV", 3, 3),
    V("F.INV.RT", 3, 3),
    V("FINV", 3, 3),  // shares the body of F.INV.RT
    L("F.TEST", 2, 2),
    L("FTEST", 2, 2),  // shares the body of F.TEST
    V("T.DIST", 3, 3),
    V("T.DIST.2T", 2, 2),
    V("T.DIST.RT", 2, 2),
    V("TDIST", 3, 3),
    V("T.INV", 2, 2),
    V("T.INV.2T", 2, 2),
    V("TINV", 2, 2),  // shares the body of T.INV.2T
    L("T.TEST", 4, 4),
    L("TTEST", 4, 4),  // shares the body of T.TEST
    V("BINOM.DIST", 4, 4),
    V("BINOMDIST", 4, 4),  // shares the body of BINOM.DIST
    V("BINOM.DIST.RANGE", 3, 4),
    V("BINOM.INV", 3, 3),
    V("CRITBINOM", 3, 3),  // shares the body of BINOM.INV
    V("NEGBINOM.DIST", 4, 4),
    V("NEGBINOMDIST", 3, 3),
    V("HYPGEOM.DIST", 5, 5),
    V("HYPGEOMDIST", 4, 4),
    V("POISSON.DIST", 3, 3),
    V("POISSON", 3, 3),  // shares the body of POISSON.DIST
    V("CONFIDENCE.NORM", 3, 3),
    V("CONFIDENCE", 3, 3),  // shares the body of CONFIDENCE.NORM
    V("CONFIDENCE.T", 3, 3),
    L("Z.TEST", 2, 3),
    L("ZTEST", 2, 3),  // shares the body of Z.TEST
    V("FISHER", 1, 1),
    V("FISHERINV", 1, 1),
};

}  // namespace tavrinel_calc::functions::dist
