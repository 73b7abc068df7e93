// A link that carries the whole state: its JSON, deflated, in base64url
// after "#s=". Everything stays in the link's fragment, which the browser
// never sends to the server.

import {checkedState} from './state.mjs';

export const LINK_PREFIX = '#s=';
// Longer links are cut by the places people paste them into.
export const LINK_MAX = 64 * 1024;

async function through(stream, bytes) {
  const piped = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(piped).arrayBuffer());
}

function toBase64Url(bytes) {
  let text = '';
  const CHUNK = 0x8000;
  for (let i = 0; i < bytes.length; i += CHUNK) text += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('it holds characters that no link of the playground has');
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The fragment ("#s=...") for state.
export async function encodeState(state) {
  const json = new TextEncoder().encode(JSON.stringify(checkedState(state)));
  return LINK_PREFIX + toBase64Url(await through(new CompressionStream('deflate'), json));
}

// The state a fragment carries. Throws an Error whose message says why the
// fragment is no usable link.
export async function decodeState(fragment) {
  if (!fragment.startsWith(LINK_PREFIX)) throw new Error('it is no link of the playground');
  let json;
  try {
    const bytes = await through(new DecompressionStream('deflate'), fromBase64Url(fragment.slice(LINK_PREFIX.length)));
    json = new TextDecoder('utf-8', {fatal: true}).decode(bytes);
  } catch (e) {
    throw new Error(e.message.startsWith('it ') ? e.message : 'it is cut short or damaged');
  }
  let value;
  try {
    value = JSON.parse(json);
  } catch {
    throw new Error('it is damaged');
  }
  return checkedState(value);
}
