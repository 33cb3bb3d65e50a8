// Text of the record's views, shown as `tarn dump` and the Python package show it: valid UTF-8 as
// is, and every byte that does not start a valid sequence (overlong forms, surrogates, code
// points above U+10FFFF, cut sequences) as one U+FFFD. TextDecoder's own replacement groups bytes
// differently, so it only serves text that is valid throughout.

const strict = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

// Length of the valid sequence at bytes[i], or 0.
function sequenceLength(bytes, i, end) {
  const c = bytes[i];
  if (c < 0x80) return 1;
  let n;
  let low = 0x80;
  let high = 0xbf;
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    if (c === 0xe0) low = 0xa0;
    if (c === 0xed) high = 0x9f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    if (c === 0xf0) low = 0x90;
    if (c === 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (end - i < n || bytes[i + 1] < low || bytes[i + 1] > high) return 0;
  for (let k = 2; k < n; ++k) {
    if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf) return 0;
  }
  return n;
}

function repaired(bytes, start, end) {
  let text = '';
  let run = start; // start of the valid run not yet added
  for (let i = start; i < end; ) {
    const n = sequenceLength(bytes, i, end);
    if (n === 0) {
      if (run < i) text += strict.decode(bytes.subarray(run, i));
      text += '\uFFFD';
      i += 1;
      run = i;
    } else {
      i += n;
    }
  }
  if (run < end) text += strict.decode(bytes.subarray(run, end));
  return text;
}

// The text of bytes[start, start + length).
export function decodeText(bytes, start, length) {
  if (length === 0) return '';
  const end = start + length;
  // Plain ASCII is the common case; short runs of it are cheapest built directly.
  if (length <= 16) {
    let ascii = true;
    for (let i = start; i < end; ++i) {
      if (bytes[i] >= 0x80) {
        ascii = false;
        break;
      }
    }
    if (ascii) return String.fromCharCode.apply(null, bytes.subarray(start, end));
  }
  try {
    return strict.decode(bytes.subarray(start, end));
  } catch {
    return repaired(bytes, start, end);
  }
}
