// The playground's state: the files (the first is the source mxp runs),
// the option words and the INCLUDE value. It is what a link carries and
// what the browser keeps between visits.

export const FILE_NAME_MAX = 80;  // as a path of MS-DOS, with room to spare
export const FILES_MAX = 32;

export const DEFAULT_STATE = {
  files: [{
    name: 'prog.asm',
    text: [
      '; A macro, a call and a block: the expansion shows beside the source.',
      'GREET   %MACRO  TEXT',
      '        %LOCAL  MSG',
      'MSG     DB      TEXT, 13, 10, \'$\'',
      '        %ENDM',
      '',
      '        GREET   \'Hello\'',
      '        %REPT   2',
      '        nop',
      '        %ENDREPT',
      '        END',
      '',
    ].join('\n'),
  }],
  options: '',
  include: '',
};

// Why name cannot be the name of a new or renamed file beside others (the
// names of the other files), or null when it can. MS-DOS names are
// case-blind, so are the clashes.
export function fileNameProblem(name, others) {
  if (!name) return 'A file needs a name.';
  if (name.length > FILE_NAME_MAX) return `A name has at most ${FILE_NAME_MAX} characters.`;
  if (/[\x00-\x1f\\:*?"<>|]/.test(name)) return 'Use letters, digits, dots, dashes and "/" for folders.';
  const parts = name.split('/');
  if (parts.some((p) => p === '' || p === '.' || p === '..')) return 'Folders are named plainly: "inc/defs.inc".';
  const folded = name.toUpperCase();
  if (others.some((o) => o.toUpperCase() === folded)) return `There is a file "${name}" already.`;
  for (const o of others) {
    const other = o.toUpperCase();
    if (other.startsWith(folded + '/') || folded.startsWith(other + '/'))
      return `"${o}" is a file: it cannot be a folder too.`;
  }
  return null;
}

// A name for a new file, unused among names.
export function newFileName(names) {
  const taken = new Set(names.map((n) => n.toUpperCase()));
  for (let i = 1; ; ++i) {
    const name = `new${i}.inc`;
    if (!taken.has(name.toUpperCase())) return name;
  }
}

// The option field as words: split at blanks; a word in double quotes may
// hold blanks.
export function optionWords(text) {
  const words = [];
  const re = /"([^"]*)"|(\S+)/g;
  for (let m; (m = re.exec(text));) words.push(m[1] !== undefined ? m[1] : m[2]);
  return words;
}

// The state read back from a link or the browser's storage, checked: a
// message that says what is wrong is thrown for anything else.
export function checkedState(value) {
  const fail = (why) => {
    throw new Error(why);
  };
  if (!value || typeof value !== 'object') fail('it holds no playground');
  const {files, options = '', include = ''} = value;
  if (!Array.isArray(files) || files.length === 0) fail('it holds no files');
  if (files.length > FILES_MAX) fail(`it holds more than ${FILES_MAX} files`);
  if (typeof options !== 'string' || typeof include !== 'string') fail('its options are no text');
  const names = [];
  for (const file of files) {
    if (!file || typeof file.name !== 'string' || typeof file.text !== 'string') fail('a file in it is damaged');
    const problem = fileNameProblem(file.name, names);
    if (problem) fail(`a file name in it is not usable: ${problem}`);
    names.push(file.name);
  }
  return {files: files.map(({name, text}) => ({name, text})), options, include};
}
