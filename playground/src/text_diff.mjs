// What two texts have in common at their start and at their end: the part
// between is all that changes when one replaces the other.

// Strings are compared a block at a time (natively), then a character at a
// time within the first block that differs.
const BLOCK = 4096;

// How many characters a and b have in common at the start.
export function commonStart(a, b) {
  const most = Math.min(a.length, b.length);
  let n = 0;
  while (n + BLOCK <= most && a.substring(n, n + BLOCK) === b.substring(n, n + BLOCK)) n += BLOCK;
  while (n < most && a.charCodeAt(n) === b.charCodeAt(n)) ++n;
  return n;
}

// How many characters a and b have in common at the end, leaving the first
// `start` characters of both alone.
export function commonEnd(a, b, start) {
  const most = Math.min(a.length, b.length) - start;
  let n = 0;
  while (n + BLOCK <= most && a.substring(a.length - n - BLOCK, a.length - n) === b.substring(b.length - n - BLOCK, b.length - n)) n += BLOCK;
  while (n < most && a.charCodeAt(a.length - 1 - n) === b.charCodeAt(b.length - 1 - n)) ++n;
  return n;
}
