// mxp's console read back: its diagnostics, and what became of the run.

const DIAGNOSTIC = /^(.*):(\d+) (Warning|Error) +P(\d{4}): (.*)$/;
const FATAL = /^Fatal Error P(\d{4})(?: \((.*):(\d+)\))?: (.*)$/;
const CANT_WRITE_EXPANSION = 8011;

// The diagnostics on standard error: {file, line, severity ("warning",
// "error" or "fatal"), code, message, text (the line as printed)}. file is
// the name as mxp printed it; a fatal error before any file has none.
export function parseDiagnostics(stderr) {
  const found = [];
  for (const text of stderr.split('\n')) {
    let m = DIAGNOSTIC.exec(text);
    if (m) {
      found.push({file: m[1], line: Number(m[2]), severity: m[3].toLowerCase(), code: Number(m[4]), message: m[5], text});
      continue;
    }
    m = FATAL.exec(text);
    if (m) found.push({file: m[2] || '', line: Number(m[3] || 0), severity: 'fatal', code: Number(m[1]), message: m[4], text});
  }
  return found;
}

// The name among names of the file that mxp printed as printed: MS-DOS
// names are case-blind, with "\" or "/" between folders. Null for none.
export function fileNamed(printed, names) {
  const wanted = printed.replace(/\\/g, '/').replace(/^(\.\/)+/, '').toUpperCase();
  return names.find((n) => n.toUpperCase() === wanted) ?? null;
}

// What became of a run, in a sentence, and its kind: "ok", "errors"
// (reported, the run went on), "fatal", or "bound" (the playground stopped
// it). A run that passes the line bound ends with status 1 and says
// nothing; one that passes the output bound cannot write its expansion,
// which nothing else stops in memory.
export function runOutcome({status, stderr}, limits) {
  const diagnostics = parseDiagnostics(stderr);
  const fatal = diagnostics.find((d) => d.severity === 'fatal');
  if (status === 1 && !fatal)
    return {kind: 'bound', text: `Stopped after ${limits.maxLines.toLocaleString('en')} lines, the playground's bound: does a macro or block repeat without end?`};
  if (fatal && fatal.code === CANT_WRITE_EXPANSION)
    return {kind: 'bound', text: `Stopped when the expansion passed ${limits.maxOutput / (1024 * 1024)} MB, the playground's bound: does a macro or block repeat without end?`};
  if (fatal) return {kind: 'fatal', text: `Fatal error P${fatal.code}: the run stopped (exit status ${status}).`};
  const errors = diagnostics.filter((d) => d.severity === 'error').length;
  const warnings = diagnostics.filter((d) => d.severity === 'warning').length;
  const counts = [errors && `${errors} error${errors > 1 ? 's' : ''}`, warnings && `${warnings} warning${warnings > 1 ? 's' : ''}`]
      .filter(Boolean).join(', ');
  return {kind: errors ? 'errors' : 'ok', text: `Exit status ${status}` + (counts ? `; ${counts}.` : '.')};
}
