#include "tavrinel-calc/functions/stats/dist.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::dist {

// Ids are positions in the registry: never reorder, insert or remove rows.
const Def DEFS[73] = {
    V("NORM.DIST", 4, 4, norm_dist),
    V("NORMDIST", 4, 4, norm_dist),  // shares the body of NORM.DIST
    V("NORM.S.DIST", 2, 2, norm_s_dist),
    V("NORMSDIST", 1, 1, normsdist),
    V("NORM.INV", 3, 3, norm_inv_fn),
    V("NORMINV", 3, 3, norm_inv_fn),  // shares the body of NORM.INV
    V("NORM.S.INV", 1, 1, norm_s_inv),
    V("NORMSINV", 1, 1, norm_s_inv),  // shares the body of NORM.S.INV
    V("STANDARDIZE", 3, 3, standardize),
    V("PHI", 1, 1, phi),
    V("GAUSS", 1, 1, gauss),
    V("LOGNORM.DIST", 4, 4, lognorm_dist),
    V("LOGNORMDIST", 3, 3, lognormdist),
    V("LOGNORM.INV", 3, 3, lognorm_inv),
    V("LOGINV", 3, 3, lognorm_inv),  // shares the body of LOGNORM.INV
    V("EXPON.DIST", 3, 3, expon),
    V("EXPONDIST", 3, 3, expon),  // shares the body of EXPON.DIST
    V("WEIBULL.DIST", 4, 4, weibull),
    V("WEIBULL", 4, 4, weibull),  // shares the body of WEIBULL.DIST
    V("GAMMA", 1, 1, gamma_fn),
    V("GAMMALN", 1, 1, gammaln),
    V("GAMMALN.PRECISE", 1, 1, gammaln),
    V("GAMMA.DIST", 4, 4, gamma_dist),
    V("GAMMADIST", 4, 4, gamma_dist),  // shares the body of GAMMA.DIST
    V("GAMMA.INV", 3, 3, gamma_inv),
    V("GAMMAINV", 3, 3, gamma_inv),  // shares the body of GAMMA.INV
    V("BETA.DIST", 4, 6, beta_dist),
    V("BETADIST", 3, 5, betadist),
    V("BETA.INV", 3, 5, beta_inv),
    V("BETAINV", 3, 5, beta_inv),  // shares the body of BETA.INV
    V("CHISQ.DIST", 3, 3, chisq_dist),
    V("CHISQ.DIST.RT", 2, 2, chisq_rt),
    V("CHIDIST", 2, 2, chisq_rt),  // shares the body of CHISQ.DIST.RT
    V("CHISQ.INV", 2, 2, chisq_inv),
    V("CHISQ.INV.RT", 2, 2, chisq_inv_rt),
    V("CHIINV", 2, 2, chisq_inv_rt),  // shares the body of CHISQ.INV.RT
    L("CHISQ.TEST", 2, 2, chisq_test),
    L("CHITEST", 2, 2, chisq_test),  // shares the body of CHISQ.TEST
    V("F.DIST", 4, 4, f_dist),
    V("F.DIST.RT", 3, 3, f_rt),
    V("FDIST", 3, 3, f_rt),  // shares the body of F.DIST.RT
    V("F.INV", 3, 3, f_inv),
    V("F.INV.RT", 3, 3, f_inv_rt),
    V("FINV", 3, 3, f_inv_rt),  // shares the body of F.INV.RT
    L("F.TEST", 2, 2, f_test),
    L("FTEST", 2, 2, f_test),  // shares the body of F.TEST
    V("T.DIST", 3, 3, t_dist),
    V("T.DIST.2T", 2, 2, t_dist_2t),
    V("T.DIST.RT", 2, 2, t_dist_rt),
    V("TDIST", 3, 3, tdist),
    V("T.INV", 2, 2, t_inv),
    V("T.INV.2T", 2, 2, t_inv2),
    V("TINV", 2, 2, t_inv2),  // shares the body of T.INV.2T
    L("T.TEST", 4, 4, t_test),
    L("TTEST", 4, 4, t_test),  // shares the body of T.TEST
    V("BINOM.DIST", 4, 4, binom_dist),
    V("BINOMDIST", 4, 4, binom_dist),  // shares the body of BINOM.DIST
    V("BINOM.DIST.RANGE", 3, 4, binom_range),
    V("BINOM.INV", 3, 3, binom_inv),
    V("CRITBINOM", 3, 3, binom_inv),  // shares the body of BINOM.INV
    V("NEGBINOM.DIST", 4, 4, negbinom_dist),
    V("NEGBINOMDIST", 3, 3, negbinomdist),
    V("HYPGEOM.DIST", 5, 5, hypgeom_dist),
    V("HYPGEOMDIST", 4, 4, hypgeomdist),
    V("POISSON.DIST", 3, 3, poisson),
    V("POISSON", 3, 3, poisson),  // shares the body of POISSON.DIST
    V("CONFIDENCE.NORM", 3, 3, confidence_norm),
    V("CONFIDENCE", 3, 3, confidence_norm),  // shares the body of CONFIDENCE.NORM
    V("CONFIDENCE.T", 3, 3, confidence_t),
    L("Z.TEST", 2, 3, z_test),
    L("ZTEST", 2, 3, z_test),  // shares the body of Z.TEST
    V("FISHER", 1, 1, fisher),
    V("FISHERINV", 1, 1, fisherinv),
};

}  // namespace tavrinel_calc::functions::dist
