// Text of the record's views, shown as `tarn dump` and the Python package show it: valid UTF-8 as
// is, and each ill-formed run (the longest prefix of a sequence that could still have been valid,
// or a single byte that starts none) as one U+FFFD. That is the replacement rule of the UTF-8
// decoder every JavaScript runtime has (TextDecoder without `fatal`), and of Python's
// bytes.decode("utf-8", "replace").

const decoder = new TextDecoder('utf-8', { ignoreBOM: true });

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
  return decoder.decode(bytes.subarray(start, end));
}
