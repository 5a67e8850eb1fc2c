// Standard input and output of a program built for WebAssembly, as JavaScript sees them
// (added before emscripten's own code, on the thread that loads the program; the program's
// threads skip it). Under node, standard input is read as it comes and handed to the
// program; in a browser's Web Worker each message posted to the worker is one or more
// lines of input, and each line the program writes to standard output is posted back as
// one message. Input that comes before the program runs waits for it.
if (!Module['ENVIRONMENT_IS_PTHREAD']) {
  (function () {
    var inNode = typeof process == 'object' && typeof process.versions == 'object' &&
                 typeof process.versions.node == 'string';
    var inWorker = !inNode && typeof importScripts == 'function';
    var waiting = [];  // byte arrays, and null for the end of input
    var running = false;

    function deliver(bytes) {
      if (bytes === null) {
        Module['_platform_message_end']();
        return;
      }
      var at = Module['_malloc'](bytes.length);
      writeArrayToMemory(bytes, at);
      Module['_platform_message_in'](at, bytes.length);
      Module['_free'](at);
    }

    function take(bytes) {
      if (running)
        deliver(bytes);
      else
        waiting.push(bytes);
    }

    var initialized = Module['onRuntimeInitialized'];
    Module['onRuntimeInitialized'] = function () {
      running = true;
      waiting.forEach(deliver);
      waiting = [];
      if (initialized)
        initialized();
    };

    if (inNode) {
      process.stdin.on('data', function (chunk) { take(new Uint8Array(chunk)); });
      process.stdin.on('end', function () { take(null); });
    } else if (inWorker) {
      var encoder = new TextEncoder();
      self.onmessage = function (event) {
        var text = String(event.data);
        take(encoder.encode(text.endsWith('\n') ? text : text + '\n'));
      };
      Module['print'] = function (line) { postMessage(line); };
    }
  })();
}
