#include "tavrinel-calc/functions/stats/dist.h"

#include "tavrinel-calc/functions/rows.h"

namespace tavrinel_calc::functions::dist {

// Each row states its id, stored in snapshots: an id is never reused.
const Def DEFS[73] = {
    values_row(359, "NORM.DIST", 4, 4, norm_dist),
    values_row(360, "NORMDIST", 4, 4, norm_dist),  // shares the body of NORM.DIST
    values_row(361, "NORM.S.DIST", 2, 2, norm_s_dist),
    values_row(362, "NORMSDIST", 1, 1, normsdist),
    values_row(363, "NORM.INV", 3, 3, norm_inv_fn),
    values_row(364, "NORMINV", 3, 3, norm_inv_fn),  // shares the body of NORM.INV
    values_row(365, "NORM.S.INV", 1, 1, norm_s_inv),
    values_row(366, "NORMSINV", 1, 1, norm_s_inv),  // shares the body of NORM.S.INV
    values_row(367, "STANDARDIZE", 3, 3, standardize),
    values_row(368, "PHI", 1, 1, phi),
    values_row(369, "GAUSS", 1, 1, gauss),
    values_row(370, "LOGNORM.DIST", 4, 4, lognorm_dist),
    values_row(371, "LOGNORMDIST", 3, 3, lognormdist),
    values_row(372, "LOGNORM.INV", 3, 3, lognorm_inv),
    values_row(373, "LOGINV", 3, 3, lognorm_inv),  // shares the body of LOGNORM.INV
    values_row(374, "EXPON.DIST", 3, 3, expon),
    values_row(375, "EXPONDIST", 3, 3, expon),  // shares the body of EXPON.DIST
    values_row(376, "WEIBULL.DIST", 4, 4, weibull),
    values_row(377, "WEIBULL", 4, 4, weibull),  // shares the body of WEIBULL.DIST
    values_row(378, "GAMMA", 1, 1, gamma_fn),
    values_row(379, "GAMMALN", 1, 1, gammaln),
    values_row(380, "GAMMALN.PRECISE", 1, 1, gammaln),
    values_row(381, "GAMMA.DIST", 4, 4, gamma_dist),
    values_row(382, "GAMMADIST", 4, 4, gamma_dist),  // shares the body of GAMMA.DIST
    values_row(383, "GAMMA.INV", 3, 3, gamma_inv),
    values_row(384, "GAMMAINV", 3, 3, gamma_inv),  // shares the body of GAMMA.INV
    values_row(385, "BETA.DIST", 4, 6, beta_dist),
    values_row(386, "BETADIST", 3, 5, betadist),
    values_row(387, "BETA.INV", 3, 5, beta_inv),
    values_row(388, "BETAINV", 3, 5, beta_inv),  // shares the body of BETA.INV
    values_row(389, "CHISQ.DIST", 3, 3, chisq_dist),
    values_row(390, "CHISQ.DIST.RT", 2, 2, chisq_rt),
    values_row(391, "CHIDIST", 2, 2, chisq_rt),  // shares the body of CHISQ.DIST.RT
    values_row(392, "CHISQ.INV", 2, 2, chisq_inv),
    values_row(393, "CHISQ.INV.RT", 2, 2, chisq_inv_rt),
    values_row(394, "CHIINV", 2, 2, chisq_inv_rt),  // shares the body of CHISQ.INV.RT
    lazy_row(395, "CHISQ.TEST", 2, 2, chisq_test),
    lazy_row(396, "CHITEST", 2, 2, chisq_test),  // shares the body of CHISQ.TEST
    values_row(397, "F.DIST", 4, 4, f_dist),
    values_row(398, "F.DIST.RT", 3, 3, f_rt),
    values_row(399, "FDIST", 3, 3, f_rt),  // shares the body of F.DIST.RT
    values_row(400, "F.INV", 3, 3, f_inv),
    values_row(401, "F.INV.RT", 3, 3, f_inv_rt),
    values_row(402, "FINV", 3, 3, f_inv_rt),  // shares the body of F.INV.RT
    lazy_row(403, "F.TEST", 2, 2, f_test),
    lazy_row(404, "FTEST", 2, 2, f_test),  // shares the body of F.TEST
    values_row(405, "T.DIST", 3, 3, t_dist),
    values_row(406, "T.DIST.2T", 2, 2, t_dist_2t),
    values_row(407, "T.DIST.RT", 2, 2, t_dist_rt),
    values_row(408, "TDIST", 3, 3, tdist),
    values_row(409, "T.INV", 2, 2, t_inv),
    values_row(410, "T.INV.2T", 2, 2, t_inv2),
    values_row(411, "TINV", 2, 2, t_inv2),  // shares the body of T.INV.2T
    lazy_row(412, "T.TEST", 4, 4, t_test),
    lazy_row(413, "TTEST", 4, 4, t_test),  // shares the body of T.TEST
    values_row(414, "BINOM.DIST", 4, 4, binom_dist),
    values_row(415, "BINOMDIST", 4, 4, binom_dist),  // shares the body of BINOM.DIST
    values_row(416, "BINOM.DIST.RANGE", 3, 4, binom_range),
    values_row(417, "BINOM.INV", 3, 3, binom_inv),
    values_row(418, "CRITBINOM", 3, 3, binom_inv),  // shares the body of BINOM.INV
    values_row(419, "NEGBINOM.DIST", 4, 4, negbinom_dist),
    values_row(420, "NEGBINOMDIST", 3, 3, negbinomdist),
    values_row(421, "HYPGEOM.DIST", 5, 5, hypgeom_dist),
    values_row(422, "HYPGEOMDIST", 4, 4, hypgeomdist),
    values_row(423, "POISSON.DIST", 3, 3, poisson),
    values_row(424, "POISSON", 3, 3, poisson),  // shares the body of POISSON.DIST
    values_row(425, "CONFIDENCE.NORM", 3, 3, confidence_norm),
    values_row(426, "CONFIDENCE", 3, 3, confidence_norm),  // shares the body of CONFIDENCE.NORM
    values_row(427, "CONFIDENCE.T", 3, 3, confidence_t),
    lazy_row(428, "Z.TEST", 2, 3, z_test),
    lazy_row(429, "ZTEST", 2, 3, z_test),  // shares the body of Z.TEST
    values_row(430, "FISHER", 1, 1, fisher),
    values_row(431, "FISHERINV", 1, 1, fisherinv),
};

}  // namespace tavrinel_calc::functions::dist
