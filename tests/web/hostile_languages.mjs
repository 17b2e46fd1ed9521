// Languages that a browser may report and that no locale library takes as
// they are: POSIX locale names (WebKitGTK reads LANG, and a minimal system's
// C.UTF-8 arrives as "C"), nothing at all, an unknown language, and tags
// far longer than any real one. The page must start whole with each.
import { impactStep } from './reference_run.mjs';

// A well-formed tag of 300 characters: a region and a long private part.
function longTag(length) {
  let tag = 'de-DE-x';
  while (tag.length + 9 <= length) tag += '-abcdefgh';
  return tag + '-' + 'abcdefgh'.slice(0, length - tag.length - 1);
}

export const hostileLanguages = [
  ['C', 'C'],
  ['C.UTF-8', 'C.UTF-8'],
  ['POSIX', 'POSIX'],
  ['the empty string', ''],
  ['en_US.UTF-8', 'en_US.UTF-8'],
  ['zz-ZZ', 'zz-ZZ'],
  ['a well-formed tag of 300 characters', longTag(300)],
  ['300 letters', 'x'.repeat(300)],
];

// A lesson's link, replayed with each: it opens paused on the first impact.
export const lessonLink = {
  fragment: `#steps=${impactStep}&events=@1:vthetao=1`,
  steps: impactStep,
  printed: { vx: '1.000', r_omega: '1.250', phase: 'contact', bounces: '1' },
  command: `quindarvex-trace --steps ${impactStep} @1:vthetao=1`,
};
